#include "app/win32/startup.h"

#include <optional>

#include "base/core/exit_status.h"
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
    bool logStarted = true;
    if (handOver) {
        if (handOver->log != 0)
            logStarted = ContinueRunLog(HandedDown(handOver->log), RoleName(role), attendance);
    } else if (std::optional<std::string> logFile = LogFileArgument(args)) {
        logStarted = StartRunLog(FullPathOf(*logFile), RoleName(role), attendance);
    }
    if (!logStarted) {
        if (handOver) ReportToUninstaller(*handOver, kExitLogFailure);
        return kExitLogFailure;
    }
    const int status = RunRole(role, args, handOver, instances);
    // The status goes last; a role that has handed the log on has closed it.
    DiagnosticLog& log = TheDiagnosticLog();
    log.Write(ExitStatusLine(status));
    log.Close();
    return status;
}

}  // namespace qs
