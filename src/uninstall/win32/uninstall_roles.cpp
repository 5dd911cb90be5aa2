#include "uninstall/win32/uninstall_roles.h"

#include <windows.h>

#include <cstdlib>

#include "base/core/exit_status.h"
#include "base/core/string_ids.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/installation_lock.h"
#include "base/win32/setup_globals.h"
#include "instances/win32/instance_manager.h"
#include "ui/win32/message_box.h"
#include "uninstall/win32/self_removal.h"
#include "uninstall/win32/uninstall_driver.h"

namespace qs {
namespace {

// The uninstaller that started this copy ends right after starting it.
constexpr DWORD kUninstallerExitWaitMs = 1000;

}  // namespace

int RunUninstallerRole(COXInstanceManager& instances) {
    if (!g_setup.silent &&
        ShowStartupMessageBox(LoadStartupText(IDS_CONFIRM_UNINSTALL),
                              MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
        return kExitSuccess;
    }
    const int others = instances.CountOtherCopies();
    if (others >= 1) instances.CloseRunningCopies(others);
    // Returns only when the copy could not be started; the uninstaller then
    // ends quietly.
    StartRemovalCopy();
    return kExitSuccess;
}

void RunRemovalCopyRole(const std::string& uninstaller) {
    Sleep(kUninstallerExitWaitMs);
    DeleteRemovalCopyAtRestart();
    // This copy does the removal, so it holds the lock, for as long as it runs
    // (the exit below releases it).
    static InstallationLock lock;
    if (!TakeInstallationLock(lock, g_setup.silent, [] {
            (void)ShowStartupMessageBox(LoadStartupText(IDS_INSTALLATION_RUNNING),
                                        MB_OK | MB_ICONEXCLAMATION);
        })) {
        std::exit(kExitInstallationRunning);
    }
    const std::string installFolder = DriveAndDirectory(uninstaller);
    (void)DeleteFileA(uninstaller.c_str());
    RunUninstall(installFolder);
    if (!g_setup.silent) (void)AfxMessageBox(IDS_UNINSTALLED, MB_OK | MB_ICONEXCLAMATION);
    std::exit(kExitSuccess);
}

}  // namespace qs
