#include "uninstall/win32/uninstall_driver.h"

#include <windows.h>

#include <vector>

#include "base/core/product_files.h"
#include "base/core/product_keys.h"
#include "base/core/string_ids.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/file_entry.h"
#include "base/win32/registry.h"
#include "base/win32/restart_operations.h"
#include "base/win32/staging_folder.h"
#include "ui/win32/string_table.h"
#include "uninstall/core/removal_order.h"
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
// What the sweep finds is told only when it was there: most users never had
// the product's shortcuts.
void SweepShellFolders(HKEY shellFolders, const ShellFolderNames& names, const std::string& product,
                       const RemovalObserver& observer) {
    RemovalOptions options;
    options.observer = [&observer](const RemovalOutcome& outcome) {
        if (observer && outcome.result != RemovalResult::kNotThere) observer(outcome);
    };
    for (const char* name : {names.startup, names.desktop}) {
        std::string folder = QueryRegString(shellFolders, name, kValueBuffer);
        if (folder.empty()) continue;
        const std::string shortcut = folder + "\\" + product + ".lnk";
        if (DeleteFileEntryAt(shortcut) == EntryDeletion::kDeleted)
            options.observer({RemovalItem::kShortcut, RemovalResult::kRemoved, shortcut, 0});
    }
    std::string programs = QueryRegString(shellFolders, names.programs, kValueBuffer);
    if (!programs.empty()) {
        (void)DeleteMatchingFiles(product + "\\*.*", programs, options);
        RemoveEmptySubfolder(programs, product, options);
    }
}

}  // namespace

void SweepProductShortcuts(const std::string& product, const RemovalObserver& observer) {
    // Without its name there is no group to sweep: every file of the Programs
    // folder itself would match.
    if (product.empty()) return;
    if (UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, kShellFoldersKey, KEY_QUERY_VALUE))
        SweepShellFolders(key.Get(), kAllUsersShellFolders, product, observer);
    // Every user whose hive is loaded: a hive that does not open, or has no
    // shell folders, is passed over.
    ForEachUserHive([&product, &observer](HKEY user) {
        UniqueKey shellFolders = OpenRegKey(user, kShellFoldersKey, KEY_ALL_ACCESS);
        if (shellFolders)
            SweepShellFolders(shellFolders.Get(), kUserShellFolders, product, observer);
    });
}

void RunUninstall(const std::string& installFolder, const RemovalOptions& given) {
    // Whether a file waits for the restart: the folder then waits with it. And
    // whether anything is left: the entry then stays.
    bool atRestart = false;
    bool left = false;
    // The installation's files by name, for what waits for the restart.
    std::vector<std::string> files;
    if (!given.spared.empty()) files.push_back(given.spared);
    RemovalOptions options = given;
    options.observer = [&](const RemovalOutcome& outcome) {
        if (outcome.result == RemovalResult::kAtRestart) atRestart = true;
        if (outcome.result == RemovalResult::kLeft) left = true;
        if (NamesInstalledFile(outcome)) files.push_back(outcome.path);
        if (given.observer) given.observer(outcome);
    };
    // Step by step, in the order that qspack plan predicts from.
    for (const RemovalOrderStep& step : kRemovalOrder) {
        const std::string log =
            step.log.empty() ? std::string() : installFolder + std::string(step.log);
        switch (step.stage) {
            case RemovalStage::kProductRegistry:
                CleanProductRegistry(options.observer);
                RestoreFileAssociations(options.observer);
                break;
            case RemovalStage::kLinksAndFolders:
                ReplayLinksAndFolders(log, options);
                break;
            case RemovalStage::kFiles:
                ReplayFileRemoval(log, installFolder, FileLines::kAll, options);
                break;
            case RemovalStage::kUninstallLog:
                // Only now, after both passes have read it.
                (void)DeleteMatchingFiles(step.log, installFolder, options);
                break;
            case RemovalStage::kStagingFolder:
                RemoveLeftoverStagingFolder(installFolder);
                break;
            case RemovalStage::kRestartWork:
                // Nothing of the installation comes back at the restart: a new
                // file that waits to take the name of one of its files goes,
                // and so does the request. What waits to be deleted stays
                // queued, this removal's own deletions among them; so does
                // every other program's work.
                CancelReplacementsOf(installFolder, files);
                break;
            case RemovalStage::kInstallationFolder:
                // The folder cannot be removed while it is this process's
                // current folder.
                (void)SetCurrentDirectoryA("\\");
                // A folder that still holds the spared uninstaller goes after it.
                if (options.spared.empty())
                    RemoveInstallationFolder(installFolder, options, atRestart);
                break;
            case RemovalStage::kShortcutSweep:
                SweepProductShortcuts(LoadResString(IDS_PRODUCT_NAME), options.observer);
                break;
            case RemovalStage::kAddRemoveProgramsEntry:
                if (!left) {
                    RemoveUninstallEntry(options.observer);
                } else if (options.observer) {
                    options.observer({RemovalItem::kRegistryKey, RemovalResult::kKept,
                                      std::string("HKEY_LOCAL_MACHINE\\") + kProductUninstallKey,
                                      0});
                }
                break;
            case RemovalStage::kUninstaller:
                // The uninstaller's copy's, once it has reported: the
                // uninstaller runs until it has the status (RunRemovalCopyRole).
                break;
        }
    }
}

void RemoveInstallationFolder(const std::string& installFolder, const RemovalOptions& options,
                              bool atRestart) {
    const std::string folder(WithoutTrailingSeparator(installFolder, AnsiLeadBytes()));
    RemovalResult result = RemovalResult::kRemoved;
    if (!RemoveDirectoryA(installFolder.c_str())) {
        const DWORD error = GetLastError();
        result = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                     ? RemovalResult::kNotThere
                     : RemovalResult::kKept;
        // It goes at the restart if what keeps it goes then, and nothing else
        // is left in it by then.
        if (result == RemovalResult::kKept && atRestart) (void)DeleteAtRestart(folder);
    }
    if (options.observer) options.observer({RemovalItem::kFolder, result, folder, 0});
}

}  // namespace qs
