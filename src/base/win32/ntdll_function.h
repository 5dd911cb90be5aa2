// ntdll's functions, which the file functions of kernel32 are made of, for the
// few questions that those functions ask with more than is needed or answer
// with less. Looked up by name, so that a system without one leaves the caller
// to the documented way.
#pragma once

#include <windows.h>
#include <winternl.h>

namespace qs {

// The function of that name and type, or nullptr.
template <typename Function>
Function* NtdllFunction(const char* name) {
    static const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll == nullptr) return nullptr;
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
}

// NtQueryInformationFile and NtSetInformationFile.
using FileInformationFunction = LONG NTAPI(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, ULONG);

}  // namespace qs
