#include "base/win32/staging_folder.h"

#include <windows.h>

#include "base/core/product_files.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/file_attributes.h"
#include "base/win32/file_entry.h"
#include "base/win32/file_in_folder.h"
#include "base/win32/folder_security.h"

namespace qs {
namespace {

// Opens the folder of that name as itself, held against renaming and deletion
// by anyone else (it is not shared for deletion): a folder that setup made (or
// left), and nothing in its place. Nothing when it is not.
UniqueFile OpenOwnFolder(const std::string& path) {
    // Copies are made in it by its handle (FILE_ADD_FILE).
    OpenedEntry entry(path,
                      FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_READ_ATTRIBUTES | READ_CONTROL,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_BACKUP_SEMANTICS);
    BY_HANDLE_FILE_INFORMATION info;
    if (!entry || !GetFileInformationByHandle(entry.Get(), &info) ||
        !IsPlainFolder(info.dwFileAttributes) || entry.Followed() ||
        !IsSetupsOwnFolder(entry.Get())) {
        return {};
    }
    return entry.Release();
}

// Removes the folder held, when it holds nothing else: let go of first, since
// it is held against deletion.
void RemoveHeldFolder(UniqueFile& folder, const std::string& path) {
    folder.Reset();
    (void)RemoveDirectoryA(path.c_str());
}

}  // namespace

StagingFolder::StagingFolder(const std::string& installFolder)
    : path_(JoinPath(installFolder, kStagingFolderName)), copy_(JoinPath(path_, kStagedCopyName)) {}

bool StagingFolder::Make() {
    // Nothing is granted on the folder itself but to setup's trustees; what is
    // made in it inherits what it would in the installation folder.
    FolderSecurity security(0, AcesInheritedByFiles(GetParentFolder(path_)));
    if (!security.Attributes()) return false;
    if (!CreateDirectoryA(path_.c_str(), security.Attributes()) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
        return false;
    }
    folder_ = OpenOwnFolder(path_);
    if (!folder_) return false;
    (void)DeleteFileIn(folder_.Get(), kStagedCopyName);
    return true;
}

bool StagingFolder::Intact() const {
    return folder_ && IsPlainFolder(GetFileAttributesA(path_.c_str()));
}

void StagingFolder::Remove() {
    if (!folder_) return;
    if (Intact()) {
        // By the folder held: whatever has its name meanwhile is not touched.
        (void)DeleteFileIn(folder_.Get(), kStagedCopyName);
        RemoveHeldFolder(folder_, path_);
    }
    folder_.Reset();
}

void RemoveLeftoverStagingFolder(const std::string& installFolder) {
    StagingFolder leftover(installFolder);
    if (!IsPlainFolder(GetFileAttributesA(leftover.Path().c_str()))) return;
    UniqueFile folder = OpenOwnFolder(leftover.Path());
    if (!folder) return;
    (void)DeleteFileIn(folder.Get(), kStagedCopyName);
    RemoveHeldFolder(folder, leftover.Path());
}

}  // namespace qs
