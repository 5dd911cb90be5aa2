#include "setup/win32/discovery.h"

#include <windows.h>

#include "base/win32/ansi_code_page.h"
#include "base/win32/effects.h"
#include "base/win32/module_path.h"
#include "base/win32/registry.h"
#include "setup/core/install_paths.h"

namespace qs {
namespace {

constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

}  // namespace

std::string FindInstalledFolder() {
    std::string path = ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "Path");
    // App Paths is asked only when "Path" says nothing.
    std::string appPath =
        path.empty() ? ReadRegistryString(HKEY_LOCAL_MACHINE, kProductAppPathKey, "") : "";
    return ChooseInstalledFolder(path, appPath, AnsiLeadBytes());
}

std::string GetDefaultProgramFilesFolder() {
    std::string folder =
        ReadRegistryString(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "ProgramFilesDir");
    if (folder.empty()) {
        char windows[kMaxPathLength + 1] = {};
        UINT length = GetWindowsDirectoryA(windows, sizeof windows);
        // A directory that does not fit the buffer is not handed out at all.
        if (length >= sizeof windows) length = 0;
        folder = ProgramFilesBesideWindows(std::string(windows, length), AnsiLeadBytes());
    }
    return WithoutTrailingBackslash(folder, AnsiLeadBytes());
}

std::string GetSourceFolder() {
    // A test program is no package: its test names one.
    if (const auto& standIn = CurrentEffects().sourceFolder) return standIn();
    return FolderOfProgram(GetModulePath(), AnsiLeadBytes());
}

}  // namespace qs
