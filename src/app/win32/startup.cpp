#include "app/win32/startup.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "base/win32/ansi_code_page.h"
#include "base/core/string_ids.h"
#include "base/win32/module_path.h"
#include "base/win32/setup_globals.h"
#include "instances/win32/instance_manager.h"
#include "setup/core/exit_status.h"
#include "setup/win32/install_driver.h"
#include "ui/win32/message_box.h"
#include "ui/win32/string_table.h"
#include "uninstall/win32/self_removal.h"
#include "uninstall/win32/uninstall_driver.h"

namespace qs {
namespace {

// Start-up's own message boxes load their texts into fixed buffers.
constexpr size_t kCaptionCapacity = 128;
constexpr size_t kMessageCapacity = 256;

// The uninstaller that started this copy ends right after starting it.
constexpr DWORD kUninstallerExitWaitMs = 1000;

[[noreturn]] void RunTemporaryCopy(const Arguments& args) {
    Sleep(kUninstallerExitWaitMs);
    DeleteRemovalCopyAtRestart();
    const std::string& uninstaller = args[2];
    std::string installFolder = DriveAndDirectory(uninstaller);
    (void)DeleteFileA(uninstaller.c_str());
    RunUninstall(installFolder);
    if (!g_setup.silent) (void)AfxMessageBox(IDS_UNINSTALLED, MB_OK | MB_ICONEXCLAMATION);
    std::exit(0);
}

std::string RunningCopiesQuestion(int others) {
    std::string text =
        LoadResString(others == 1 ? IDS_ONE_COPY_RUNNING : IDS_COPIES_RUNNING, kMessageCapacity);
    if (others == 1) return text;
    char formatted[kMessageCapacity];
    std::snprintf(formatted, sizeof formatted, text.c_str(), others);
    return formatted;
}

}  // namespace

int RunStartup(const Arguments& args, COXInstanceManager& instances) {
    g_setup.silent = HasSilentSwitch(args);
    if (IsTemporaryCopy(args)) RunTemporaryCopy(args);

    const std::string caption = LoadResString(IDS_SETUP_CAPTION, kCaptionCapacity);
    const Role role = ChooseRole(args, GetModulePath());

    if (role == Role::Uninstall && !g_setup.silent) {
        std::string question = LoadResString(IDS_CONFIRM_UNINSTALL, kMessageCapacity);
        if (ShowSystemMessageBox(question, caption,
                                 MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
            return kExitSuccess;
        }
    }

    const int others = instances.CountInstances() - 1;
    if (others >= 1) {
        if (role == Role::Setup && !ClosesCopiesWithoutAsking(args)) {
            if (ShowSystemMessageBox(RunningCopiesQuestion(others), caption,
                                     MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
                (void)ShowSystemMessageBox(LoadResString(IDS_SETUP_ABORTED, kMessageCapacity),
                                           caption, MB_OK | MB_ICONINFORMATION);
                return kExitSuccess;
            }
        }
        instances.CloseRunningCopies(others);
    }

    if (role == Role::Setup) return RunSetup(args);
    // Returns only when the copy could not be started; start-up then ends quietly.
    StartRemovalCopy();
    return kExitSuccess;
}

}  // namespace qs
