// A file opened by its name inside a folder held open, relative to the
// folder's handle: whatever has the folder's name meanwhile (on Windows nobody
// can rename a folder held without sharing deletion; under Wine someone can,
// from the Linux side), the file is the one in the folder that was checked.
#pragma once

#include <windows.h>

#include <string_view>

#include "base/win32/handles.h"

namespace qs {

enum class FileInFolder {
    kCreateNew,       // a new file, written and deletable; fails when the name is taken
    kCreateReadable,  // the same, which others may read while it is open
    kOpenToWrite,     // the file of that name as itself (a link is not followed), to
                      // write, which others may read while it is open
    kOpenToDelete,    // the file of that name as itself, to delete
    kOpenToRun,       // the file as itself, to read, and shared for reading alone: while
                      // it is held, it can be read and started but neither written,
                      // renamed nor deleted
};

// The file, or an empty handle with the system's reason in GetLastError().
// Its attributes can be read through the handle, but for kCreateNew's.
UniqueFile OpenFileIn(HANDLE folder, std::string_view name, FileInFolder how);
UniqueFile OpenFileIn(HANDLE folder, std::wstring_view name, FileInFolder how);

// Deletes the file of that name from the folder held open, as itself: a
// read-only one that has no other name is made plain first. True when it went.
bool DeleteFileIn(HANDLE folder, std::string_view name);

// The last part of a path.
inline std::string_view FileName(std::string_view path) {
    const size_t separator = path.find_last_of('\\');
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace qs
