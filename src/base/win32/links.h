// Links (junctions, mount points, symbolic links: reparse points) where setup
// and the uninstaller work. They run with administrator rights in folders that
// others may be able to write to; a folder level that has been replaced with a
// link is not entered, and a link in a file's place is not written through.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace qs {

// Whether attributes that a search or a lookup returned for an entry are those
// of a link. A search and GetFileAttributes describe a link itself, not what it
// points to.
inline bool IsLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Whether the entry at the path is a link. An entry that is not there is none.
bool IsLinkAt(const std::string& path);

// Whether the path goes through a link, or through a level that cannot be
// looked at as the path uses it, below the folder that its last
// `relativeLength` characters are relative to (FolderLevelsBelow): one lookup
// per level, none for a name without a folder part. The folder itself, and
// the last component, are not looked at.
bool PassesThroughLink(std::string_view path, size_t relativeLength);

}  // namespace qs
