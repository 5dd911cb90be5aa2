#include "uninstall/win32/uninstall_driver.h"

#include <windows.h>

#include "base/core/product_files.h"
#include "base/core/product_keys.h"
#include "base/core/string_ids.h"
#include "base/win32/file_entry.h"
#include "base/win32/registry.h"
#include "base/win32/restart_operations.h"
#include "base/win32/staging_folder.h"
#include "ui/win32/string_table.h"
#include "uninstall/win32/log_replay.h"
#include "uninstall/win32/registry_cleanup.h"

namespace qs {
namespace {

// Registry values are read into 512 bytes here; longer ones are not read.
constexpr DWORD kValueBuffer = 512;

// The product's shortcuts in one scope's shell folders: the startup and desktop
// shortcuts named after the product, and the program group of the same name
// with every file in it. They go whether or not a log lists them. The shell
// folders themselves may be links; the group inside one may not be, since
// whoever owns a Programs folder can put a link of that name there.
void SweepShellFolders(HKEY shellFolders, const ShellFolderNames& names,
                       const std::string& product) {
    for (const char* name : {names.startup, names.desktop}) {
        std::string folder = QueryRegString(shellFolders, name, kValueBuffer);
        if (!folder.empty()) (void)DeleteFileEntryAt(folder + "\\" + product + ".lnk");
    }
    std::string programs = QueryRegString(shellFolders, names.programs, kValueBuffer);
    if (!programs.empty()) {
        (void)DeleteMatchingFiles(product + "\\*.*", programs);
        RemoveEmptySubfolder(programs, product);
    }
}

}  // namespace

void SweepProductShortcuts(const std::string& product) {
    // Without its name there is no group to sweep: every file of the Programs
    // folder itself would match.
    if (product.empty()) return;
    if (UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, kShellFoldersKey, KEY_QUERY_VALUE))
        SweepShellFolders(key.Get(), kAllUsersShellFolders, product);
    // Every user whose hive is loaded: a hive that does not open, or has no
    // shell folders, is passed over.
    ForEachUserHive([&product](HKEY user) {
        UniqueKey shellFolders = OpenRegKey(user, kShellFoldersKey, KEY_ALL_ACCESS);
        if (shellFolders) SweepShellFolders(shellFolders.Get(), kUserShellFolders, product);
    });
}

void RunUninstall(const std::string& installFolder) {
    CleanProductRegistry();
    RestoreFileAssociations();

    const std::string oldLog = installFolder + kOldUninstallLogName;
    const std::string log = installFolder + kUninstallLogName;
    ReplayLinksAndFolders(oldLog);
    ReplayLinksAndFolders(log);
    ReplayFileRemoval(oldLog, installFolder);
    ReplayFileRemoval(log, installFolder);
    // The log goes only now, after both passes have read it. An install.log of an
    // earlier version stays unless a log lists it.
    (void)DeleteMatchingFiles(kUninstallLogName, installFolder);

    // What a setup that ended in the middle of a copy left.
    RemoveLeftoverStagingFolder(installFolder);
    // Nothing of the installation comes back at the restart: a new file that
    // waits to take a file's name goes, and so does the request.
    CancelWaitingIn(installFolder);

    // The folder cannot be removed while it is this process's current folder.
    (void)SetCurrentDirectoryA("\\");
    (void)RemoveDirectoryA(installFolder.c_str());

    SweepProductShortcuts(LoadResString(IDS_PRODUCT_NAME));
}

}  // namespace qs
