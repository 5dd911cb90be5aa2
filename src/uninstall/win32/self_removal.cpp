#include "uninstall/win32/self_removal.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/core/exit_status.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/handles.h"
#include "base/win32/module_path.h"
#include "base/win32/private_folder.h"
#include "base/win32/restart_operations.h"
#include "diagnostics/win32/diagnostic_log.h"
#include "ui/win32/string_table.h"

namespace qs {
namespace {

// How long the copy waits for the uninstaller to end once it has reported: the
// uninstaller ends at once then, but a machine under load (or an emulated one)
// may take its time, and the wait costs nothing while it lasts.
constexpr DWORD kUninstallerEndWaitMs = 10 * 60 * 1000;
// How long the uninstaller waits for a copy that ended without reporting, for
// its exit code.
constexpr DWORD kCopyEndWaitMs = 10 * 1000;
// A file whose process has just ended may still be held a moment while the
// system lets go of its image.
constexpr int kDeleteTries = 20;
constexpr DWORD kDeleteRetryMs = 50;

// A fresh, empty file with a unique name in the copy's own folder; empty when
// none could be made.
std::string NewTemporaryFile() {
    const std::string folder = NewPrivateFolder(kRemovalPrefix);
    if (folder.empty()) return {};
    std::string path = TemporaryFileName(folder, std::string(kRemovalPrefix), 0);
    if (path.empty()) (void)RemoveDirectoryA(folder.c_str());
    return path;
}

HANDLE HandleOf(uint64_t value) {
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
}

// The list of the handles that the copy inherits, and no other: the
// uninstaller may itself hold inheritable handles of whoever started it (a
// deployment tool's output pipe), which must not outlive it in the copy.
class InheritedHandles {
  public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        (void)InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
        if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        initialized_ = true;
        ready_ =
            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr) != 0;
    }
    ~InheritedHandles() {
        if (initialized_)
            DeleteProcThreadAttributeList(
                reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data()));
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    // Null when the list could not be made: then nothing is handed down.
    LPPROC_THREAD_ATTRIBUTE_LIST List() {
        return ready_ ? reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data()) : nullptr;
    }

  private:
    std::vector<HANDLE> handles_;
    std::vector<char> buffer_;
    bool initialized_ = false;
    bool ready_ = false;
};

// The rest of the run's log, written by this process again after the copy.
void WriteOn(const std::string& logPath, const std::string& line) {
    if (logPath.empty()) return;
    DiagnosticLog& log = TheDiagnosticLog();
    if (!log.Open(logPath, DiagnosticLog::Opening::kAppend)) return;
    log.Write(line);
}

}  // namespace

int HandOverToRemovalCopy(RemovalSwitches switches) {
    DiagnosticLog& log = TheDiagnosticLog();
    const std::string self = GetModulePath();
    const std::string copy = self.empty() ? std::string() : NewTemporaryFile();
    if (copy.empty()) {
        log.Write("The temporary copy cannot be made: nothing is removed");
        return kExitIncomplete;
    }
    // A failed copy leaves the empty file, which then fails to start below.
    (void)CopyFileA(self.c_str(), copy.c_str(), FALSE);

    // The pipe that the copy reports on, and this process, for the copy to wait
    // on before it deletes this program's file.
    HANDLE readEnd = nullptr, writeEnd = nullptr, uninstaller = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
        log.Write("The temporary copy cannot be given a pipe: nothing is removed");
        return kExitIncomplete;
    }
    UniqueHandle reports(readEnd);
    UniqueHandle copyReports(writeEnd);
    (void)SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    (void)DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                          &uninstaller, SYNCHRONIZE, TRUE, 0);
    UniqueHandle ownProcess(uninstaller);
    InheritedHandles inherited({writeEnd, uninstaller});
    if (uninstaller == nullptr || inherited.List() == nullptr) {
        log.Write("The temporary copy cannot be handed its handles: nothing is removed");
        return kExitIncomplete;
    }
    switches.handOver =
        HandOver{reinterpret_cast<uintptr_t>(uninstaller), reinterpret_cast<uintptr_t>(writeEnd)};
    switches.logFile = log.Path();
    std::string commandLine = RemovalCommandLine(copy, self, switches);

    // The copy writes on in the log: it is closed here first.
    const std::string logPath = log.Path();
    log.Write("Handing over to the temporary copy " + copy + ", which removes the installation");
    log.Close();

    STARTUPINFOEXA startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = inherited.List();
    PROCESS_INFORMATION created = {};
    // The copy gets this process's current folder and environment.
    if (!CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                        &created)) {
        const DWORD error = GetLastError();
        WriteOn(logPath, "The temporary copy cannot be started: " + SystemErrorText(error) +
                             "; nothing is removed");
        return kExitIncomplete;
    }
    UniqueHandle thread(created.hThread);
    UniqueHandle process(created.hProcess);
    // Only the copy holds the pipe's end now: when it ends, the read below ends.
    copyReports.Reset();
    ownProcess.Reset();

    DWORD status = 0;
    DWORD read = 0;
    if (ReadFile(reports.Get(), &status, sizeof status, &read, nullptr) && read == sizeof status)
        return static_cast<int>(status);

    // It ended without a word: killed, or stopped before it could report.
    DWORD exitCode = 0;
    const bool ended = WaitForSingleObject(process.Get(), kCopyEndWaitMs) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process.Get(), &exitCode);
    WriteOn(logPath,
            "The temporary copy ended before it reported" +
                (ended ? " (its exit code " + std::to_string(exitCode) + ")" : std::string()) +
                ": the removal may be incomplete");
    return kExitIncomplete;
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

void ReportStatusToUninstaller(const std::optional<HandOver>& handOver, int status) {
    if (!handOver) return;
    const HANDLE pipe = HandleOf(handOver->status);
    // Only a pipe: a number that someone put on the command line by hand may
    // name another handle of this process.
    if (GetFileType(pipe) != FILE_TYPE_PIPE) return;
    const DWORD value = static_cast<DWORD>(status);
    DWORD written = 0;
    (void)WriteFile(pipe, &value, sizeof value, &written, nullptr);
    (void)CloseHandle(pipe);
}

bool DeleteUninstallerOnceEnded(const std::optional<HandOver>& handOver,
                                const std::string& uninstaller) {
    if (handOver) {
        const HANDLE process = HandleOf(handOver->uninstaller);
        // A wait that fails (no such handle) or runs out leaves the deletion
        // to try, and to the restart.
        (void)WaitForSingleObject(process, kUninstallerEndWaitMs);
        (void)CloseHandle(process);
    }
    for (int attempt = 0; attempt < kDeleteTries; ++attempt) {
        if (DeleteFileA(uninstaller.c_str())) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
        Sleep(kDeleteRetryMs);
    }
    (void)DeleteAtRestart(uninstaller);
    return false;
}

}  // namespace qs
