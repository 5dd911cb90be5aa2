#include "app/win32/startup.h"

#include <algorithm>
#include <optional>

#include "base/core/exit_status.h"
#include "base/core/string_ids.h"
#include "base/win32/installation_lock.h"
#include "base/win32/module_path.h"
#include "base/win32/setup_globals.h"
#include "base/win32/window_station.h"
#include "diagnostics/win32/run_log.h"
#include "setup/win32/setup_role.h"
#include "ui/win32/message_box.h"
#include "uninstall/win32/self_removal.h"
#include "uninstall/win32/uninstall_roles.h"

namespace qs {
namespace {

const char* RoleName(Role role) {
    switch (role) {
        case Role::Setup:
            return "setup";
        case Role::Uninstall:
            return "uninstaller";
        case Role::TemporaryCopy:
            return "the uninstaller's temporary copy";
    }
    return "";
}

Attendance AttendanceOf(const Arguments& args, bool stationVisible) {
    if (HasQuietSwitch(args)) return Attendance::kQuietSwitch;
    if (!stationVisible) return Attendance::kQuietStation;
    return g_setup.silent ? Attendance::kSilent : Attendance::kAttended;
}

int RunRole(Role role, const Arguments& args, const std::optional<HandOver>& handOver,
            COXInstanceManager& instances) {
    switch (role) {
        case Role::TemporaryCopy:
            return RunRemovalCopyRole(args, handOver);
        case Role::Setup:
            return RunSetupRole(args, instances);
        case Role::Uninstall:
            return RunUninstallerRole(instances);
    }
    return kExitSuccess;
}

// Opens the log that "-log" names: 0, or the status the run ends with before
// anything changes. A log that another program has open, and does not let be
// written meanwhile, is taken for another run's that waits for the lock with
// it (a deployment tool that retries with the same log): it counts as busy,
// as the lock does. A person is told so; a silent run waits for it as for the
// lock, then writes its own log there, anew.
int OpenRunLog(const std::string& path, Role role, Attendance attendance) {
    const bool silent = g_setup.silent || g_setup.quiet;
    const ULONGLONG deadline = GetTickCount64() + SilentLockWaitMs();
    for (;;) {
        if (StartRunLog(path, RoleName(role), attendance)) return 0;
        if (GetLastError() != ERROR_SHARING_VIOLATION) return kExitLogFailure;
        const ULONGLONG now = GetTickCount64();
        if (!silent || now >= deadline) {
            if (!silent) {
                (void)ShowStartupMessageBox(LoadStartupText(IDS_INSTALLATION_RUNNING),
                                            MB_OK | MB_ICONEXCLAMATION);
            }
            return kExitInstallationRunning;
        }
        Sleep(static_cast<DWORD>(std::min<ULONGLONG>(kBusyRetryMs, deadline - now)));
    }
}

}  // namespace

int RunStartup(const Arguments& args, COXInstanceManager& instances) {
    const bool stationVisible = WindowStationVisible();
    g_setup.quiet = RunsQuietly(args, stationVisible);
    g_setup.silent = HasSilentSwitch(args) || g_setup.quiet;
    SetNobodyToAnswer(g_setup.quiet);
    const Role role = ChooseRole(args, GetModulePath());
    const std::optional<HandOver> handOver =
        role == Role::TemporaryCopy ? HandOverArgument(args) : std::nullopt;

    // The log comes first: a run that cannot write the log it was asked for
    // ends before it changes anything. A relative name is taken from the
    // folder the program was started in. The temporary copy that the
    // uninstaller hands over to writes on in the log that the uninstaller
    // opened, through the handle it hands down, and never opens it by name.
    const Attendance attendance = AttendanceOf(args, stationVisible);
    if (handOver) {
        if (handOver->log != 0 &&
            !ContinueRunLog(HandedDown(handOver->log), RoleName(role), attendance)) {
            ReportToUninstaller(*handOver, kExitLogFailure);
            return kExitLogFailure;
        }
    } else if (std::optional<std::string> logFile = LogFileArgument(args)) {
        const int status = OpenRunLog(FullPathOf(*logFile), role, attendance);
        if (status != 0) return status;
    }
    const int status = RunRole(role, args, handOver, instances);
    // The status goes last; a role that has handed the log on has closed it.
    DiagnosticLog& log = TheDiagnosticLog();
    log.Write(ExitStatusLine(status));
    log.Close();
    return status;
}

}  // namespace qs
