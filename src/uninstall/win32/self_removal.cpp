#include "uninstall/win32/self_removal.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "app/win32/handles.h"
#include "app/win32/module_path.h"
#include "app/win32/setup_globals.h"
#include "uninstall/core/removal_command.h"

namespace qs {
namespace {

// The system makes the rest of the temporary copy's name.
constexpr char kTemporaryPrefix[] = "uni";

// A fresh, empty file with a unique name in the temporary folder; empty when
// the system could not make one.
std::string NewTemporaryFile() {
    char folder[MAX_PATH];
    DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder) return {};
    char path[MAX_PATH];
    if (GetTempFileNameA(folder, kTemporaryPrefix, 0, path) == 0) return {};
    return path;
}

}  // namespace

void StartRemovalCopy() {
    const std::string copy = NewTemporaryFile();
    if (copy.empty()) return;
    const std::string self = GetModulePath();
    // A failed copy leaves the empty file, which then fails to start below.
    (void)CopyFileA(self.c_str(), copy.c_str(), FALSE);

    std::string commandLine = RemovalCommandLine(copy, self, g_setup.silent);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created = {};
    // The copy gets this process's current folder and environment.
    if (!CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &created)) {
        return;
    }
    {
        // Closed in this block: the exit below leaves without unwinding.
        UniqueHandle thread(created.hThread);
        UniqueHandle process(created.hProcess);
    }
    // Ended at once, through the normal exit, so that the process-wide objects go
    // in their order and this process leaves the running-instance list. The copy
    // gives it 1000 ms to end before it deletes the uninstaller's file.
    std::exit(0);
}

}  // namespace qs
