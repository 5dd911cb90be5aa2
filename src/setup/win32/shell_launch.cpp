#include "setup/win32/shell_launch.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "base/win32/com.h"
#include "base/win32/effects.h"
#include "base/win32/handles.h"
#include "setup/win32/desktop_shell.h"

namespace qs {
namespace {

bool RunsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    UniqueHandle owner(token);
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    return GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

bool OpenAddressDirectly(const std::string& address) {
    // The handler of an address may be a shell extension that needs COM on
    // this thread.
    (void)StartCom();
    SHELLEXECUTEINFOA request = {};
    request.cbSize = sizeof request;
    // The shell may hand the address to its handler on a thread of its own and
    // return at once; setup ends right after, which would cut that short.
    request.fMask = SEE_MASK_NOASYNC;
    request.lpVerb = "open";
    request.lpFile = address.c_str();
    request.nShow = SW_SHOWNORMAL;
    return ShellExecuteExA(&request) != FALSE;
}

bool StartProgramDirectly(const ProgramStart& start) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::string commandLine = start.commandLine;  // CreateProcessA may write to it
    if (!CreateProcessA(start.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, start.folder.empty() ? nullptr : start.folder.c_str(), &startup,
                        &info)) {
        return false;
    }
    // Setup does not wait for the product.
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    return true;
}

}  // namespace

LaunchRoute ChooseLaunchRoute() {
    return RunsElevated() && GetShellWindow() != nullptr ? LaunchRoute::kAsUser
                                                         : LaunchRoute::kDirectly;
}

// When the shell cannot be asked after all, the page and the product are
// opened and started directly: the user asked for them.

bool OpenAddress(const std::string& address) {
    const LaunchRoute route = ChooseLaunchRoute();
    if (const auto& standIn = CurrentEffects().openAddress) return standIn(address, route);
    if (route == LaunchRoute::kAsUser && ShellExecuteAsUser(address, {}, {})) return true;
    return OpenAddressDirectly(address);
}

bool StartProgram(const ProgramStart& start) {
    const LaunchRoute route = ChooseLaunchRoute();
    if (const auto& standIn = CurrentEffects().startProgram) return standIn(start, route);
    // The shell is given the program's full path, which it starts as it stands
    // (quoted), in its folder; the product takes no arguments.
    if (route == LaunchRoute::kAsUser && ShellExecuteAsUser(start.program, {}, start.folder))
        return true;
    return StartProgramDirectly(start);
}

}  // namespace qs
