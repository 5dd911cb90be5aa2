// Removing a folder of the program's own with everything in it.
#pragma once

#include <string>

namespace qs {

// Deletes the folder's files and sub-folders, then the folder. What cannot go
// now (a file still in use) is deleted at the next restart of Windows, and the
// folders above it with it, after it. Links inside it are removed, never
// followed: what they point at is not the program's.
void RemoveFolderTree(const std::string& folder);

}  // namespace qs
