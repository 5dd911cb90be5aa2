/*
 * Carries out a removal in two processes. The first confirms with the user, closes the product's
 * running copies and returns whatever status the hand-over yields. The second takes the
 * installation lock, runs the removal with an observer that tallies and logs each outcome, and
 * turns the tally into an exit status. That status decides whether the uninstaller itself may go,
 * and it is logged and reported before the last deletions begin.
 */
#include "uninstall/win32/uninstall_roles.h"

#include <windows.h>

#include "base/core/exit_status.h"
#include "base/core/string_ids.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/installation_lock.h"
#include "base/win32/setup_globals.h"
#include "diagnostics/core/run_report.h"
#include "diagnostics/win32/diagnostic_log.h"
#include "diagnostics/win32/run_log.h"
#include "instances/win32/instance_manager.h"
#include "ui/win32/message_box.h"
#include "ui/win32/string_table.h"
#include "uninstall/core/removal_report.h"
#include "uninstall/win32/self_removal.h"
#include "uninstall/win32/uninstall_driver.h"

namespace qs {

// Only the silent switch skips the question; a quiet run still asks. No is the default button, so
// pressing Enter by habit removes nothing.
int RunUninstallerRole(COXInstanceManager& instances) {
    DiagnosticLog& log = TheDiagnosticLog();
    if (!g_setup.silent &&
        ShowStartupMessageBox(LoadStartupText(IDS_CONFIRM_UNINSTALL),
                              MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
        log.Write("The user chose not to remove the product: nothing is removed");
        return kExitUserCancelled;
    }
    const int others = instances.CountOtherCopies();
    if (others >= 1) {
        log.Write("Running copies of the product: " + std::to_string(others) + ", closed");
        instances.CloseRunningCopies(others);
    }
    RemovalSwitches switches;
    switches.silent = g_setup.silent;
    switches.quiet = g_setup.quiet;
    return HandOverToRemovalCopy(switches);
}

// Reads args[2] unchecked, so the caller must have made sure that at least three arguments exist.
int RunRemovalCopyRole(const Arguments& args, const std::optional<HandOver>& handOver) {
    const std::string& uninstaller = args[2];
    // Started by hand, with no uninstaller that queued it.
    if (!handOver) DeleteRemovalCopyAtRestart();
    const std::string installFolder = DriveAndDirectory(uninstaller);
    DiagnosticLog& log = TheDiagnosticLog();
    // This copy does the removal, so it holds the lock for as long as it runs.
    InstallationLock lock;
    // Taken before anything is removed. A silent or quiet run is passed on as a flag, and the
    // callback holds the message for the user.
    if (!TakeInstallationLockForRun(lock, g_setup.silent || g_setup.quiet, [] {
            (void)ShowStartupMessageBox(LoadStartupText(IDS_INSTALLATION_RUNNING),
                                        MB_OK | MB_ICONEXCLAMATION);
        })) {
        log.Write("Another installation or removal is at work: nothing is removed");
        log.Write(ExitStatusLine(kExitInstallationRunning));
        log.Close();
        ReportStatusToUninstaller(handOver, kExitInstallationRunning);
        return kExitInstallationRunning;
    }
    log.Write("Removal of the installation in " + installFolder);

    RemovalTally tally;
    RemovalOptions options;
    options.deleteInUseAtRestart = true;
    // The tally and the log are captured by reference and must outlive RunUninstall. Counting
    // comes before the check for an open log, so the exit status is the same without one.
    options.observer = [&tally, &log](const RemovalOutcome& outcome) {
        tally.Count(outcome);
        if (!log.IsOpen()) return;
        const bool why =
            outcome.result == RemovalResult::kLeft || outcome.result == RemovalResult::kAtRestart;
        log.Write(RemovalLine(
            outcome, why && outcome.error != 0 ? SystemErrorText(outcome.error) : std::string()));
    };
    // The uninstaller goes after everything else, with its folder: it may be
    // running until it has the status, and the entry that starts it stays
    // until the rest is gone.
    options.spared = uninstaller;
    RunUninstall(installFolder, options);
    int status = tally.ExitStatus();

    // Fixed before the queueing below can turn the status into kExitIncomplete: FinishRemoval
    // still runs in that case, while the closing message follows the later status.
    const bool done = IsDone(status);
    if (!done) {
        log.Write("The uninstaller " + uninstaller +
                  " is kept, with the entry that starts it: the removal can be run again");
    } else if (!QueueUninstallerForRestart(uninstaller, installFolder)) {
        log.Write("The uninstaller " + uninstaller +
                  " and the installation folder cannot be queued for deletion at the next restart");
        status = kExitIncomplete;
    } else {
        log.Write("The uninstaller " + uninstaller +
                  " and the installation folder go once the uninstaller has ended, or else at the "
                  "next restart");
    }
    // Whoever waits for the uninstaller learns the status now, and the log is
    // complete when it ends.
    log.Write(ExitStatusLine(status));
    log.Close();
    ReportStatusToUninstaller(handOver, status);
    // Comes after the report because the uninstaller waits for its status before it ends, and its
    // file can't be deleted while it runs.
    if (done) FinishRemoval(handOver, uninstaller, installFolder);
    if (!g_setup.silent) {
        (void)AfxMessageBox(IsDone(status) ? IDS_UNINSTALLED : IDS_NOT_UNINSTALLED,
                            MB_OK | (IsDone(status) ? MB_ICONEXCLAMATION : MB_ICONSTOP));
    }
    return status;
}

// Closes the uninstaller's handle after reporting, so the hand-over must not be used again
// afterwards.
void ReportToUninstaller(const HandOver& handOver, int status) {
    ReportStatusToUninstaller(handOver, status);
    (void)CloseHandle(HandedDown(handOver.uninstaller));
}

}  // namespace qs
