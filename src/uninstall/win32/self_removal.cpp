#include "uninstall/win32/self_removal.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/core/exit_status.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/file_in_folder.h"
#include "base/win32/handles.h"
#include "base/win32/module_path.h"
#include "base/win32/private_folder.h"
#include "base/win32/restart_operations.h"
#include "base/win32/system_library.h"
#include "diagnostics/win32/diagnostic_log.h"
#include "ui/win32/string_table.h"

namespace qs {
namespace {

// How long the copy waits for the uninstaller to end once it has reported: the
// uninstaller ends at once then, but a machine under load (or an emulated one)
// may take its time, and the wait costs nothing while it lasts.
constexpr DWORD kUninstallerEndWaitMs = 10 * 60 * 1000;
// How long the uninstaller waits for a copy that ended without reporting, for
// its exit code, and for one it ends itself.
constexpr DWORD kCopyEndWaitMs = 10 * 1000;
// A file whose process has just ended may still be held a moment while the
// system lets go of its image.
constexpr int kDeleteTries = 20;
constexpr DWORD kDeleteRetryMs = 50;
// How long the copy tries to remove the installation folder while a program
// holds it (as its current folder): 20 s, then it waits for the restart.
constexpr int kFolderTries = 200;
constexpr DWORD kFolderRetryMs = 100;
// The largest program file copied; this program is well under 1 MB.
constexpr LONGLONG kMaxProgramSize = 64 * 1024 * 1024;
// Files are written and read in pieces of this size.
constexpr DWORD kIoPiece = 64 * 1024;
// The longest path the system hands out, in UTF-16 units, with its zero.
constexpr DWORD kLongestPath = 32768;

// The access the copy gets to the diagnostic log: writing at its end, and the
// question whether it is a file.
constexpr DWORD kHandedLogAccess = FILE_WRITE_DATA | FILE_APPEND_DATA | SYNCHRONIZE;

// A file as the file system tells it apart from every other: its volume and
// its index there. An index of 0, which some file systems report for every
// file, tells nothing.
struct FileId {
    DWORD volume = 0;
    uint64_t index = 0;
};

std::optional<FileId> IdOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
    const uint64_t index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    if (index == 0) return std::nullopt;
    return FileId{info.dwVolumeSerialNumber, index};
}

bool SameFile(const std::optional<FileId>& a, const std::optional<FileId>& b) {
    return a && b && a->volume == b->volume && a->index == b->index;
}

// The whole file; nothing when it cannot be read or is larger than a program
// of ours can be.
std::optional<std::string> ReadWhole(HANDLE file) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || size.QuadPart > kMaxProgramSize)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    for (size_t at = 0; at < bytes.size();) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, kIoPiece));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + at, piece, &read, nullptr) || read == 0)
            return std::nullopt;
        at += read;
    }
    // Nothing beyond what its size said.
    char more = 0;
    DWORD read = 0;
    if (!ReadFile(file, &more, 1, &read, nullptr) || read != 0) return std::nullopt;
    return bytes;
}

std::optional<std::string> ReadProgram(const std::string& path) {
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    return ReadWhole(file.Get());
}

// Writes the copy into the folder held, through the handle it is made with,
// then holds it for reading alone, so that nobody can write, rename or delete
// it while it is started, and reads it back. The file held is the file
// written, with the bytes written: empty when it is not, or cannot be made.
UniqueFile WriteCopy(HANDLE folder, const std::string& name, const std::string& bytes) {
    std::optional<FileId> written;
    {
        UniqueFile file = OpenFileIn(folder, name, FileInFolder::kCreateNew);
        if (!file) return {};
        bool whole = true;
        for (size_t at = 0; whole && at < bytes.size();) {
            const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, kIoPiece));
            DWORD done = 0;
            whole =
                WriteFile(file.Get(), bytes.data() + at, piece, &done, nullptr) && done == piece;
            at += piece;
        }
        written = whole ? IdOf(file.Get()) : std::nullopt;
        if (!written) {
            // A part of a program is nothing to leave lying: it goes with its handle.
            const DWORD error = GetLastError();
            FILE_DISPOSITION_INFO dispose = {TRUE};
            (void)SetFileInformationByHandle(file.Get(), FileDispositionInfo, &dispose,
                                             sizeof dispose);
            SetLastError(error);
            return {};
        }
    }
    // The writing handle is let go of, since the system must open the file to
    // start it, and that refuses a writer: another program could open the file
    // in between. One that still has it open makes this fail; one that has
    // written and let go is found out by the bytes read back.
    UniqueFile held = OpenFileIn(folder, name, FileInFolder::kOpenToRun);
    if (!held) return {};
    const std::optional<std::string> back = ReadWhole(held.Get());
    if (!SameFile(IdOf(held.Get()), written) || !back || *back != bytes) {
        SetLastError(ERROR_FILE_INVALID);
        return {};
    }
    return held;
}

// Whether the process runs the file held: the image it was started from, as
// the system names it, opened as itself, is that file.
bool RunsFile(HANDLE process, HANDLE file) {
    std::wstring image(kLongestPath, L'\0');
    DWORD length = kLongestPath;
    if (!QueryFullProcessImageNameW(process, 0, image.data(), &length)) return false;
    image.resize(length);
    UniqueFile opened(
        CreateFileW(image.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return opened && SameFile(IdOf(opened.Get()), IdOf(file));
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

uint64_t NumberOf(HANDLE handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

// A handle of this process's, inheritable, for the copy; null when it cannot
// be made.
HANDLE Inheritable(HANDLE handle, DWORD access) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, access, TRUE, 0))
        return nullptr;
    return copy;
}

// Deletes the uninstaller's file, once its process has ended; true when it is
// gone.
bool DeleteUninstaller(const std::string& uninstaller) {
    for (int attempt = 0; attempt < kDeleteTries; ++attempt) {
        if (DeleteFileA(uninstaller.c_str())) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
        Sleep(kDeleteRetryMs);
    }
    return false;
}

// Removes the emptied installation folder, waiting a while for a program that
// holds it to let go; true when it is gone.
bool RemoveFolderWhenFree(const std::string& folder) {
    for (int attempt = 0; attempt < kFolderTries; ++attempt) {
        if (RemoveDirectoryA(folder.c_str())) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) break;
        Sleep(kFolderRetryMs);
    }
    return false;
}

}  // namespace

int HandOverToRemovalCopy(RemovalSwitches switches) {
    DiagnosticLog& log = TheDiagnosticLog();
    const auto failed = [&log](const std::string& what) {
        log.Write(what + ": nothing is removed");
        return kExitIncomplete;
    };
    const std::string self = GetModulePath();
    const std::optional<std::string> program = self.empty() ? std::nullopt : ReadProgram(self);
    if (!program) return failed("This program's file cannot be read to make its temporary copy");
    PrivateFolder folder;
    if (!folder.Make(kRemovalPrefix, true)) {
        return failed("The temporary copy's folder cannot be made in " + GetTemporaryFolder() +
                      " (" + SystemErrorText(GetLastError()) + ")");
    }
    const std::string copy = folder.File();
    const UniqueFile written = WriteCopy(folder.Handle(), folder.FileName(), *program);
    if (!written) {
        return failed("The temporary copy " + copy + " cannot be written as this program (" +
                      SystemErrorText(GetLastError()) + ")");
    }

    // The pipe that the copy reports on, this process, for the copy to wait on
    // before it deletes this program's file, and the log, which the copy
    // writes on in.
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0))
        return failed("The temporary copy cannot be given a pipe");
    UniqueHandle reports(readEnd);
    UniqueHandle copyReports(writeEnd);
    (void)SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    UniqueHandle ownProcess(Inheritable(GetCurrentProcess(), SYNCHRONIZE));
    UniqueHandle copyLog(log.IsOpen() ? Inheritable(log.Handle(), kHandedLogAccess) : nullptr);
    std::vector<HANDLE> handedDown = {writeEnd, ownProcess.Get()};
    if (copyLog) handedDown.push_back(copyLog.Get());
    InheritedHandles inherited(handedDown);
    if (!ownProcess || (log.IsOpen() && !copyLog) || inherited.List() == nullptr)
        return failed("The temporary copy cannot be handed its handles");
    switches.handOver =
        HandOver{NumberOf(ownProcess.Get()), NumberOf(writeEnd), NumberOf(copyLog.Get())};
    std::string commandLine = RemovalCommandLine(copy, self, switches);
    log.Write("Handing over to the temporary copy " + copy + ", which removes the installation");

    // Out of the installation folder, which may be this process's current
    // folder (as it is its starter's): the copy that removes it starts here.
    (void)SetCurrentDirectoryA(SystemFolder().c_str());
    STARTUPINFOEXA startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = inherited.List();
    PROCESS_INFORMATION created = {};
    // The copy gets this process's environment. It does not run until it is
    // shown to be the file written.
    if (!CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED, nullptr, nullptr,
                        &startup.StartupInfo, &created)) {
        return failed("The temporary copy cannot be started (" + SystemErrorText(GetLastError()) +
                      ")");
    }
    UniqueHandle thread(created.hThread);
    UniqueHandle process(created.hProcess);
    if (!RunsFile(process.Get(), written.Get()) || ResumeThread(thread.Get()) == ~DWORD{0}) {
        (void)TerminateProcess(process.Get(), kExitIncomplete);
        (void)WaitForSingleObject(process.Get(), kCopyEndWaitMs);
        return failed("The process started from " + copy +
                      " does not run the copy written there; it was ended");
    }
    // Only the copy holds the pipe's end now: when it ends, the read below ends.
    copyReports.Reset();
    ownProcess.Reset();
    copyLog.Reset();

    DWORD status = 0;
    DWORD read = 0;
    if (ReadFile(reports.Get(), &status, sizeof status, &read, nullptr) && read == sizeof status) {
        // The copy's log ends with the status; nothing more goes after it.
        log.Close();
        return static_cast<int>(status);
    }

    // It ended without a word: killed, or stopped before it could report.
    DWORD exitCode = 0;
    const bool ended = WaitForSingleObject(process.Get(), kCopyEndWaitMs) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process.Get(), &exitCode);
    log.SeekToEnd();
    log.Write("The temporary copy ended before it reported" +
              (ended ? " (its exit code " + std::to_string(exitCode) + ")" : std::string()) +
              ": the removal may be incomplete");
    return kExitIncomplete;
}

HANDLE HandedDown(uint64_t value) {
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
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

bool QueueUninstallerForRestart(const std::string& uninstaller, const std::string& installFolder) {
    const std::string folder(WithoutTrailingSeparator(installFolder, AnsiLeadBytes()));
    // The file first, then the folder it empties.
    return DeleteAtRestart(uninstaller) && DeleteAtRestart(folder);
}

void ReportStatusToUninstaller(const std::optional<HandOver>& handOver, int status) {
    if (!handOver) return;
    const HANDLE pipe = HandedDown(handOver->status);
    // Only a pipe: a number that someone put on the command line by hand may
    // name another handle of this process.
    if (GetFileType(pipe) != FILE_TYPE_PIPE) return;
    const DWORD value = static_cast<DWORD>(status);
    DWORD written = 0;
    (void)WriteFile(pipe, &value, sizeof value, &written, nullptr);
    (void)CloseHandle(pipe);
}

void FinishRemoval(const std::optional<HandOver>& handOver, const std::string& uninstaller,
                   const std::string& installFolder) {
    if (handOver) {
        const HANDLE process = HandedDown(handOver->uninstaller);
        // A wait that fails (no such handle) or runs out leaves the deletion
        // to try, and to the restart.
        (void)WaitForSingleObject(process, kUninstallerEndWaitMs);
        (void)CloseHandle(process);
    }
    if (!DeleteUninstaller(uninstaller)) return;
    CancelDeletionAtRestart(uninstaller);
    const std::string folder(WithoutTrailingSeparator(installFolder, AnsiLeadBytes()));
    if (RemoveFolderWhenFree(folder)) CancelDeletionAtRestart(folder);
}

}  // namespace qs
