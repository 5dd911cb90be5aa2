// The removal of an installation, step by step. The uninstaller's copy carries
// the steps out in this order (RunUninstall, then its role for the last one),
// and qspack plan predicts from the same steps what each does to the
// installation folder, so that the plan is the removal's own order and not a
// second telling of it. Which lines of a log each pass acts on is the line
// kinds' table (log/core/log_lines.h, RemovalRound).
#pragma once

#include <span>
#include <string_view>

#include "base/core/product_files.h"
#include "log/core/log_lines.h"

namespace qs {

enum class RemovalStage {
    // The product's keys, its application path and the image file types it
    // claimed, given back to their earlier programs.
    kProductRegistry,
    // One log: its shortcuts, then its program groups, each walked up while
    // empty. All shortcuts go first, so that a group that held only logged
    // shortcuts is empty when its turn comes.
    kLinksAndFolders,
    // One log: the files its file lines name, then its "Make Dir: " folders
    // when they are empty, in line order (a folder whose sub-folders come
    // after it stays).
    kFiles,
    // The current log, once both passes over both logs have read it.
    kUninstallLog,
    // What a setup that ended in the middle of a copy left of its staging folder.
    kStagingFolder,
    // A new file that waits for the restart to take a name of the
    // installation goes, and so does the request.
    kRestartWork,
    // The installation folder, when it is empty; one that still holds the
    // running uninstaller goes after it (kUninstaller).
    kInstallationFolder,
    // The product's shortcuts in the shell folders of all users and of every
    // user, whether or not a log lists them.
    kShortcutSweep,
    // The Add/Remove Programs entry, last, and only when nothing was left: a
    // removal that is killed on its way, or leaves something, keeps the entry
    // from which it is run again.
    kAddRemoveProgramsEntry,
    // The running uninstaller, which every pass spares, then the installation
    // folder: by the uninstaller's copy once the uninstaller has ended, after
    // the copy has reported the removal done.
    kUninstaller,
};

struct RemovalOrderStep {
    RemovalStage stage;
    // The log of the step, in the installation folder: install.log of earlier
    // versions, or QshUnInst.log.
    std::string_view log = {};
};

inline constexpr RemovalOrderStep kRemovalOrder[] = {
    {RemovalStage::kProductRegistry},
    {RemovalStage::kLinksAndFolders, kOldUninstallLogName},
    {RemovalStage::kLinksAndFolders, kUninstallLogName},
    {RemovalStage::kFiles, kOldUninstallLogName},
    {RemovalStage::kFiles, kUninstallLogName},
    // An install.log of an earlier version stays unless a log lists it.
    {RemovalStage::kUninstallLog, kUninstallLogName},
    {RemovalStage::kStagingFolder},
    {RemovalStage::kRestartWork},
    {RemovalStage::kInstallationFolder},
    {RemovalStage::kShortcutSweep},
    {RemovalStage::kAddRemoveProgramsEntry},
    {RemovalStage::kUninstaller},
};

// The rounds of a stage's pass over one log, in order: each round reads the
// whole log and acts on the lines whose kind's removal round it is. Nothing
// for a stage that reads no log.
std::span<const RemovalRound> RoundsOf(RemovalStage stage);

// Which file lines a file pass acts on: every one (the removal), or those alone
// that the clean-up before an upgrade deletes (the new script's). Its folders'
// round acts on every "Make Dir: " line either way: setup removes an empty
// folder of the script before it runs, and makes it again.
enum class FileLines { kAll, kDeletedBeforeUpgrade };

// Whether the round acts on a line of the kind.
bool ActsInRound(LineKind kind, RemovalRound round, FileLines lines = FileLines::kAll);

}  // namespace qs
