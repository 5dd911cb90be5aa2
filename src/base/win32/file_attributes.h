// What the attributes of a path say, as GetFileAttributes or a search report
// them, and the attributes that stand in the way of a deletion.
#pragma once

#include <windows.h>

#include <string>

namespace qs {

inline bool Exists(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES;
}

// A folder, or a link to one.
inline bool IsFolder(DWORD attributes) {
    return Exists(attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder that is no link (a junction, a mount point, a symbolic link).
inline bool IsPlainFolder(DWORD attributes) {
    return IsFolder(attributes) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

inline bool PathExists(const std::string& path) {
    return Exists(GetFileAttributesA(path.c_str()));
}

inline bool FolderExists(const std::string& path) {
    return IsFolder(GetFileAttributesA(path.c_str()));
}

// A file that is read-only or hidden cannot be deleted, nor replaced by a
// rename, until these are cleared; every other attribute stays.
constexpr DWORD kAttributesClearedForDeletion = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

// Clears read-only and hidden of the file whose attributes, as found, are
// given; a file without them is left as it is (writing them back unchanged
// would only cost a call). True when they were cleared, so that a caller
// whose deletion fails can put them back.
inline bool ClearAttributesForDeletion(const std::string& path, DWORD attributes) {
    if ((attributes & kAttributesClearedForDeletion) == 0) return false;
    const DWORD writable = attributes & ~kAttributesClearedForDeletion;
    return SetFileAttributesA(path.c_str(), writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL) != 0;
}

}  // namespace qs
