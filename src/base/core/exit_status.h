// The exit statuses of the program: those of Windows Installer, which
// deployment tools (Configuration Manager, Intune, Chocolatey, winget, login
// scripts) read by default to tell whether an installation or a removal worked,
// and whether a restart completes it.
#pragma once

#include <string_view>

#include "base/core/failure_record.h"

namespace qs {

// Done: installed, or removed.
constexpr int kExitSuccess = 0;
// The package is damaged: no install script, a product without version, a
// single file cut short or changed, or a script that installs no product or no
// uninstaller.
constexpr int kExitDamagedPackage = 1;
// The single file's own: it could not unpack its package or start setup.
constexpr int kExitNotUnpacked = 2;
// ERROR_INSTALL_USEREXIT: the user said No or cancelled before anything changed
// (a refused version question, a cancelled wizard, running copies not to be
// closed, a removal declined).
constexpr int kExitUserCancelled = 1602;
// ERROR_INSTALL_FAILURE ("Fatal error during installation."): installed
// incompletely, something could not be placed; for the removal, something it
// was to remove is left.
constexpr int kExitIncomplete = 1603;
// Nothing done: another installation or removal was at work, and a silent one
// waited for it in vain. Windows Installer's ERROR_INSTALL_ALREADY_RUNNING
// ("Another installation is already in progress."), which deployment tools
// retry later.
constexpr int kExitInstallationRunning = 1618;
// ERROR_INSTALL_LOG_FAILURE: the log named by "-log" cannot be written. Nothing
// has been changed.
constexpr int kExitLogFailure = 1622;
// ERROR_SUCCESS_REBOOT_REQUIRED: done, but a new file takes its place only at the
// next restart of Windows (for the removal: something goes only then).
constexpr int kExitRestartRequired = 3010;

// An installation's status from what it could not do and whether a new file
// waits for the restart. A file in use that was moved aside needs no restart to
// be in place: the restart only deletes the old one.
inline int ExitStatusAfterInstallation(const FailureRecord& failures, bool restartNeeded) {
    if (!failures.Empty()) return kExitIncomplete;
    return restartNeeded ? kExitRestartRequired : kExitSuccess;
}

// Whether the work is done as far as a deployment tool is concerned: with a
// restart to come or without.
constexpr bool IsDone(int status) {
    return status == kExitSuccess || status == kExitRestartRequired;
}

// What a status means, in a few words for the diagnostic log; empty for a
// status that the program does not give.
std::string_view ExitStatusMeaning(int status);

}  // namespace qs
