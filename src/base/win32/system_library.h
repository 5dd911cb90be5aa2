#pragma once

#include <windows.h>

#include <string>

namespace qs {

// The Windows system folder, without a trailing separator; empty when it cannot
// be told.
std::string SystemFolder();

// Loads a DLL from the Windows system folder by its full path, never from the
// folder the program was started from: setup runs from download folders, where
// anyone may have left a DLL of the same name. Null on failure.
HMODULE LoadSystemLibrary(const char* name);

// From now on, DLLs that Windows or a system library loads by name alone are
// searched for in the system folder only. Called before anything else runs.
void RestrictDllSearchToSystemFolder();

}  // namespace qs
