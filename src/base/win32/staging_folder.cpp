#include "base/win32/staging_folder.h"

#include <windows.h>

#include <string_view>

#include "base/core/product_files.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/file_attributes.h"
#include "base/win32/handles.h"

namespace qs {
namespace {

// Deletes the files in a folder that is no link, read-only ones too (a copy
// keeps its source's attributes). Folders in it stay; a link among its files is
// deleted itself, never what it points to.
void DeleteFilesIn(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA(JoinPath(folder, "*").c_str(), &entry));
    if (!search) return;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const std::string path = JoinPath(folder, entry.cFileName);
        (void)ClearAttributesForDeletion(path, entry.dwFileAttributes);
        (void)DeleteFileA(path.c_str());
    } while (FindNextFileA(search.Get(), &entry));
}

}  // namespace

std::string StagingFolderOf(const std::string& installFolder) {
    return JoinPath(installFolder, kStagingFolderName);
}

bool MakeStagingFolder(const std::string& stagingFolder) {
    if (CreateDirectoryA(stagingFolder.c_str(), nullptr)) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    if (!IsPlainFolder(GetFileAttributesA(stagingFolder.c_str()))) return false;
    DeleteFilesIn(stagingFolder);
    return true;
}

void RemoveStagingFolder(const std::string& stagingFolder) {
    if (!IsPlainFolder(GetFileAttributesA(stagingFolder.c_str()))) return;
    DeleteFilesIn(stagingFolder);
    (void)RemoveDirectoryA(stagingFolder.c_str());
}

}  // namespace qs
