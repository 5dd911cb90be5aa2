#include "setup/win32/setup_role.h"

#include "base/core/exit_status.h"
#include "base/core/format_text.h"
#include "base/core/string_ids.h"
#include "base/win32/installation_lock.h"
#include "base/win32/setup_globals.h"
#include "diagnostics/win32/diagnostic_log.h"
#include "diagnostics/win32/run_log.h"
#include "instances/win32/instance_manager.h"
#include "setup/win32/install_driver.h"
#include "ui/win32/message_box.h"

namespace qs {
namespace {

std::string RunningCopiesQuestion(int others) {
    if (others == 1) return LoadStartupText(IDS_ONE_COPY_RUNNING);
    // Filled into a buffer of the size the text was loaded into.
    std::string text = FormatText(LoadStartupText(IDS_COPIES_RUNNING), others);
    // The capacity counts the terminating zero, so 255 of 256 characters may stay. The cut comes
    // after formatting because the number filled in can lengthen a text that had just fitted.
    if (text.size() >= kStartupMessageCapacity) text.resize(kStartupMessageCapacity - 1);
    return text;
}

void SayAnotherInstallationRuns() {
    (void)ShowStartupMessageBox(LoadStartupText(IDS_INSTALLATION_RUNNING),
                                MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

int RunSetupRole(const Arguments& args, COXInstanceManager& instances) {
    // A quiet run has nobody to tell: it waits, as a silent one does.
    InstallationLock lock;
    if (!TakeInstallationLockForRun(lock, g_setup.silent || g_setup.quiet,
                                    SayAnotherInstallationRuns)) {
        return kExitInstallationRunning;
    }
    const int others = instances.CountOtherCopies();
    if (others >= 1) {
        DiagnosticLog& log = TheDiagnosticLog();
        // A quiet run has nobody to ask: it closes them, as "-s" after
        // "-install" does.
        if (!g_setup.quiet && !ClosesCopiesWithoutAsking(args) &&
            ShowStartupMessageBox(RunningCopiesQuestion(others), MB_YESNO | MB_ICONEXCLAMATION) !=
                IDYES) {
            (void)ShowStartupMessageBox(LoadStartupText(IDS_SETUP_ABORTED),
                                        MB_OK | MB_ICONINFORMATION);
            log.Write("Running copies of the product: " + std::to_string(others) +
                      "; the user chose not to close them, so setup ends");
            return kExitUserCancelled;
        }
        log.Write("Running copies of the product: " + std::to_string(others) + ", closed");
        instances.CloseRunningCopies(others);
    }
    return RunSetup(args);
}

}  // namespace qs
