#pragma once

#include <windows.h>

#include <string>

namespace qs {

// A text of the program's string table, in the ANSI code page; empty when the
// table has no such string.
std::string LoadResString(UINT id);

// The same, loaded into a buffer of `capacity` characters as LoadStringA does:
// at most capacity - 1 characters of it arrive.
std::string LoadResString(UINT id, size_t capacity);

// The system's text for an error code, without its line end, in the user's
// language; "Error" and the number when the system has none.
std::string SystemErrorText(DWORD error);

}  // namespace qs
