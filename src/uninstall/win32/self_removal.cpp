#include "uninstall/win32/self_removal.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "base/win32/ansi_code_page.h"
#include "base/win32/handles.h"
#include "base/win32/module_path.h"
#include "base/win32/private_folder.h"
#include "base/win32/setup_globals.h"
#include "uninstall/core/removal_command.h"
#include "base/win32/restart_operations.h"

namespace qs {
namespace {

// A fresh, empty file with a unique name in the copy's own folder; empty when
// none could be made.
std::string NewTemporaryFile() {
    const std::string folder = NewPrivateFolder(kRemovalPrefix);
    if (folder.empty()) return {};
    std::string path = TemporaryFileName(folder, std::string(kRemovalPrefix), 0);
    if (path.empty()) (void)RemoveDirectoryA(folder.c_str());
    return path;
}

}  // namespace

void StartRemovalCopy() {
    const std::string self = GetModulePath();
    if (self.empty()) return;
    const std::string copy = NewTemporaryFile();
    if (copy.empty()) return;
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

void DeleteRemovalCopyAtRestart() {
    const std::string self = GetModulePath();
    if (self.empty()) return;
    (void)DeleteAtRestart(self);
    const std::string temporary = GetTemporaryFolder();
    if (temporary.empty()) return;
    // After the file: the restart carries requests out in their order, and the
    // folder can go only once it is empty.
    const std::string folder = OwnRemovalFolder(self, temporary, AnsiLeadBytes());
    if (!folder.empty()) (void)DeleteAtRestart(folder);
}

}  // namespace qs
