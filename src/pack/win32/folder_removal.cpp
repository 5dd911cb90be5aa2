/*
 * Empties a folder depth first and then removes it, leaving to the next restart what Windows will
 * not delete now. RemoveFolderTree walks the entries and calls itself for real sub-folders; files,
 * links and the emptied folder go through DeleteNowOrAtRestart.
 */
#include "pack/win32/folder_removal.h"

#include <windows.h>

#include "base/core/paths.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/file_attributes.h"
#include "base/win32/handles.h"
#include "base/win32/restart_operations.h"

namespace qs {
namespace {

void DeleteNowOrAtRestart(const std::string& path, bool folder) {
    if (folder ? RemoveDirectoryA(path.c_str()) : DeleteFileA(path.c_str())) return;
    if (!folder) {
        // A read-only file is no file in use: it goes now.
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (Exists(attributes) && ClearAttributesForDeletion(path, attributes) &&
            DeleteFileA(path.c_str())) {
            return;
        }
    }
    (void)DeleteAtRestart(path);
}

}  // namespace

void RemoveFolderTree(const std::string& folder) {
    const std::string all = JoinPath(folder, "*");
    WIN32_FIND_DATAA entry;
    if (FitsPathBuffer(all)) {
        UniqueFind search(FindFirstFileA(all.c_str(), &entry));
        if (search) {
            do {
                std::string_view name = entry.cFileName;
                if (name == "." || name == "..") continue;
                const std::string path = JoinPath(folder, name);
                const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                const bool isLink = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
                if (isFolder && !isLink) {
                    RemoveFolderTree(path);
                } else {
                    // A link to a folder needs RemoveDirectoryA, which takes away the link and
                    // leaves its target alone.
                    DeleteNowOrAtRestart(path, isFolder);
                }
            } while (FindNextFileA(search.Get(), &entry));
        }
    }
    // Comes after the search handle's scope has ended, since an open search keeps the folder in
    // use, and after the contents, since only an empty folder can be removed.
    DeleteNowOrAtRestart(folder, true);
}

}  // namespace qs
