/*
 * Gives the Wine tests their tools: starting and ending processes, reading and answering dialogs,
 * planting links and handling files. ChildProcess::Start and Adopt put processes into one job per
 * test, which TestJob makes on demand; EndProcessesOfTheTest ends what still runs there and drops
 * the job, so it has to run between two tests. Nearly everything that depends on another process
 * polls through WaitUntil, since its windows, files and children appear at their own pace. A
 * program that can report readiness is given the name of a ReadyEvent, and StartHelper and
 * StartStandIn wait for that event or for the program's end. Failures mostly come back as an empty
 * object, an empty string or false, which the calling test has to check.
 */
#include "support/wine_test.h"

#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/core/startup_args.h"
#include "base/core/text.h"
#include "base/win32/ansi_code_page.h"

namespace qs::test {
namespace {

// The result has to end in a backslash, as BuildPath appends "..\" to it directly.
std::string ModuleFolder() {
    char path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return DriveAndDirectory(std::string(path, length));
}

// The counter keeps two names apart that one process makes within the same clock tick, and the
// process id keeps test programs that run side by side apart. The first name might be
// "qs-test-ready-1234-0-56789".
std::string UniqueName(const char* kind) {
    static std::atomic<int> counter{0};
    char name[128];
    std::snprintf(name, sizeof name, "qs-test-%s-%lu-%d-%lu", kind, GetCurrentProcessId(),
                  counter++, GetTickCount());
    return name;
}

// Text beyond 1023 characters is cut. A null window gives an empty string, so a dialog that lacks
// the control asked for simply has no text.
std::string WindowText(HWND window) {
    char text[1024] = {};
    int length = GetWindowTextA(window, text, sizeof text);
    return std::string(text, length > 0 ? length : 0);
}

// The most processes a test's job is asked about at once.
constexpr DWORD kMostProcessesOfATest = 256;
// How long the end of a test waits for each process it ends.
constexpr DWORD kEndWaitMs = 10 * 1000;

// The job that holds the processes of the test that runs: made when the test
// starts its first, let go of when the test ends.
UniqueHandle& TestJob() {
    static UniqueHandle job;
    // After EndProcessesOfTheTest has reset the handle, the next call lands here and makes a fresh
    // job. No limit is set on the job, so closing its handle ends none of the processes in it.
    if (!job) job.Reset(CreateJobObjectA(nullptr, nullptr));
    return job;
}

// The program a process runs, in upper case; empty when it cannot be asked.
std::wstring ProgramOf(HANDLE process) {
    std::wstring path(MAX_PATH * 4, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    // On input `length` is the room in the buffer, on output the number of characters without the
    // terminator, to which the path is then cut.
    if (!QueryFullProcessImageNameW(process, 0, path.data(), &length)) return {};
    path.resize(length);
    CharUpperBuffW(path.data(), length);
    return path;
}

// Whether the process runs one of Wine's own programs (its desktop, its
// services), which a test's process may have started and the next test needs.
bool IsWinesOwn(HANDLE process) {
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    CharUpperBuffW(windows, length);
    return ProgramOf(process).rfind(std::wstring(windows, length) + L"\\", 0) == 0;
}

// The processes of the test's job that run now, Wine's own aside.
std::vector<UniqueHandle> RunningProcessesOfTheTest() {
    // The system's structure ends in an array of a single id; `more` lies right behind it and
    // gives the query room for the rest.
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[kMostProcessesOfATest];
    } ids = {};
    ids.list.NumberOfAssignedProcesses = kMostProcessesOfATest;
    std::vector<UniqueHandle> running;
    if (!QueryInformationJobObject(TestJob().Get(), JobObjectBasicProcessIdList, &ids, sizeof ids,
                                   nullptr)) {
        return running;
    }
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList && i <= kMostProcessesOfATest; ++i) {
        UniqueHandle process(
            OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                        static_cast<DWORD>(ids.list.ProcessIdList[i])));
        // An id from the list may belong to a process that has ended since. A wait of zero length
        // times out only while the process still runs.
        if (process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT &&
            !IsWinesOwn(process.Get())) {
            running.push_back(std::move(process));
        }
    }
    return running;
}

}  // namespace

// Called by the test program's listener after each test, passed or failed. Termination is only
// requested by TerminateProcess, so each process is also waited for, lest the next test find its
// files or shared objects still in use.
void EndProcessesOfTheTest() {
    for (UniqueHandle& process : RunningProcessesOfTheTest()) {
        (void)TerminateProcess(process.Get(), 99);
        (void)WaitForSingleObject(process.Get(), kEndWaitMs);
    }
    // The next test starts a job of its own; what is left in this one (Wine's
    // own) keeps it alive.
    TestJob().Reset();
}

bool WaitUntilTheTestsProcessesHaveEnded(std::chrono::milliseconds timeout) {
    return WaitUntil([] { return RunningProcessesOfTheTest().empty(); }, timeout);
}

// Counts every process that was ever in the job, including those that have ended and Wine's own.
// The number can therefore be higher than that of the processes running now, and it does not fall
// when one ends.
size_t ProcessesOfTheTest() {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (!QueryInformationJobObject(TestJob().Get(), JobObjectBasicAccountingInformation,
                                   &accounting, sizeof accounting, nullptr)) {
        return 0;
    }
    return accounting.TotalProcesses;
}

// The condition is tested before the clock, so it is tried at least once even with a timeout of
// zero. The steady clock keeps the deadline right when the system time is changed. A slow
// condition can overrun the deadline, as it is not interrupted.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Sleep(10);
    }
    return true;
}

// Paths are relative to the parent of the test program's folder and may be written with forward
// slashes: "fixtures/helper.exe" becomes "..\fixtures\helper.exe" behind the module's folder.
std::string BuildPath(const std::string& relative) {
    std::string path = ModuleFolder() + "..\\" + relative;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

std::string StandInPath() {
    return BuildPath("fixtures/Qshot6-6.30.2.0/Qshot6.exe");
}

// Manual reset, so the event stays set once the child has signalled it, even if that happens
// before Wait is called. The child opens it by the name passed on its command line.
ReadyEvent::ReadyEvent()
    : name_(UniqueName("ready")), event_(CreateEventA(nullptr, TRUE, FALSE, name_.c_str())) {}

bool ReadyEvent::Wait(HANDLE process) const {
    // The order matters: when both are signalled the lower index is reported, so a child that got
    // ready and ended at once still counts as ready. One that ends without getting ready makes the
    // wait fail at once instead of using up the timeout.
    HANDLE handles[] = {event_.Get(), process};
    DWORD timeout = static_cast<DWORD>(std::chrono::milliseconds(kPatience).count());
    return WaitForMultipleObjects(2, handles, FALSE, timeout) == WAIT_OBJECT_0;
}

// The object owns the running process: a test that lets it go out of scope ends the program.
ChildProcess::~ChildProcess() {
    Kill();
}

ChildProcess ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& folder, const std::string& desktop) {
    // The program is passed to CreateProcessA on its own as well, so no search by command line
    // takes place; it is repeated here because the child expects its own name as the first
    // argument.
    std::string commandLine = QuoteForCommandLine(program);
    for (const std::string& arg : args) commandLine += " " + QuoteForCommandLine(arg);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // A copy, because lpDesktop takes a pointer to writable characters. It has to live until
    // CreateProcessA returns.
    std::string desktopName = desktop;
    if (!desktopName.empty()) startup.lpDesktop = desktopName.data();
    PROCESS_INFORMATION info = {};
    ChildProcess child;
    // Into the test's job before it runs, so that what it starts is in it too.
    if (CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       CREATE_SUSPENDED, nullptr, folder.empty() ? nullptr : folder.c_str(),
                       &startup, &info)) {
        (void)AssignProcessToJobObject(TestJob().Get(), info.hProcess);
        // The main thread's handle is needed only for this; the process handle goes to the child
        // object, which closes it.
        ResumeThread(info.hThread);
        CloseHandle(info.hThread);
        child.process_.Reset(info.hProcess);
        child.id_ = info.dwProcessId;
    }
    return child;
}

HiddenWindowStation::HiddenWindowStation() {
    // The process id keeps the station's name apart from that of another test program running at
    // the same time.
    desktopName_ = "QsHidden" + std::to_string(GetCurrentProcessId());
    station_ = CreateWindowStationA(desktopName_.c_str(), 0, WINSTA_ALL_ACCESS, nullptr);
    if (station_ == nullptr) return;
    // A desktop is made on the station of the process that makes it.
    HWINSTA own = GetProcessWindowStation();
    if (!SetProcessWindowStation(station_)) return;
    desktop_ = CreateDesktopA("Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    SetProcessWindowStation(own);
    // The form that STARTUPINFO expects, station and desktop, for example "QsHidden1234\Default";
    // it can be passed to ChildProcess::Start as its desktop.
    desktopName_ += "\\Default";
}

// The desktop belongs to the station and is closed first.
HiddenWindowStation::~HiddenWindowStation() {
    if (desktop_ != nullptr) CloseDesktop(desktop_);
    if (station_ != nullptr) CloseWindowStation(station_);
}

// For a process that the test did not start itself. Besides waiting and reading the exit code, the
// rights asked for cover assignment to a job, which needs PROCESS_SET_QUOTA and PROCESS_TERMINATE.
// When the process cannot be opened the result is empty.
ChildProcess ChildProcess::Adopt(DWORD id) {
    ChildProcess child;
    child.process_.Reset(
        OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | PROCESS_SET_QUOTA,
                    FALSE, id));
    if (child.process_) {
        child.id_ = id;
        // One that a child of the test started is in the job already.
        (void)AssignProcessToJobObject(TestJob().Get(), child.process_.Get());
    }
    return child;
}

// False for an empty object as well as for a process that has ended.
bool ChildProcess::Running() const {
    return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

// Nothing is returned on a timeout or for an empty object, so a comparison such as Wait() == 0u is
// false in both cases, not only for another exit code.
std::optional<DWORD> ChildProcess::Wait(std::chrono::milliseconds timeout) const {
    if (!process_ ||
        WaitForSingleObject(process_.Get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.Get(), &code);
    return code;
}

// Does nothing when the process has ended or was never started, so it may be called repeatedly. An
// ended process keeps its own exit code; one that is ended here gets 99.
void ChildProcess::Kill() {
    if (Running()) {
        TerminateProcess(process_.Get(), 99);
        WaitForSingleObject(process_.Get(), 5000);
    }
}

ChildProcess WaitForChildOf(const ChildProcess& parent, const std::string& programPrefix,
                            std::chrono::milliseconds timeout) {
    DWORD child = 0;
    WaitUntil(
        [&] {
            UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
            PROCESSENTRY32 entry = {};
            // Process32First fails unless the structure's size is set beforehand.
            entry.dwSize = sizeof entry;
            for (BOOL more = snapshot && Process32First(snapshot.Get(), &entry); more;
                 more = Process32Next(snapshot.Get(), &entry)) {
                // Only direct children count, and only the start of the program's name is
                // compared, without regard to case: "setup" finds "Setup.exe". The walk goes on
                // after a match, so of several matching children the last one listed is taken.
                if (entry.th32ParentProcessID == parent.Id() &&
                    entry.th32ProcessID != parent.Id() &&
                    EqualsIgnoreCase(
                        std::string_view(entry.szExeFile).substr(0, programPrefix.size()),
                        programPrefix)) {
                    child = entry.th32ProcessID;
                }
            }
            return child != 0;
        },
        timeout);
    return child != 0 ? ChildProcess::Adopt(child) : ChildProcess{};
}

// The event's name is the helper's first argument, ahead of the options. A helper that does not
// get ready in time is ended, and the caller receives an empty object, so one check of the result
// is enough.
ChildProcess StartHelper(const std::vector<std::string>& options) {
    ReadyEvent ready;
    std::vector<std::string> args = {ready.Name()};
    args.insert(args.end(), options.begin(), options.end());
    ChildProcess helper = ChildProcess::Start(BuildPath("fixtures/helper.exe"), args);
    if (helper.Started() && !ready.Wait(helper.Handle())) helper.Kill();
    return helper.Running() ? std::move(helper) : ChildProcess{};
}

ScopedEnvironment::ScopedEnvironment(const std::string& name, const std::string& value)
    : name_(name) {
    char old[32768];
    DWORD length = GetEnvironmentVariableA(name.c_str(), old, sizeof old);
    // On success the length leaves out the terminator; for a buffer that is too small it is the
    // size needed, which the second comparison rules out.
    if (length > 0 && length < sizeof old) previous_ = std::string(old, length);
    SetEnvironmentVariableA(name.c_str(), value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
    // A null value removes the variable, which puts back the state in which nothing had been
    // saved. Objects for the same variable have to end in the reverse order of their making, as
    // nested scopes do.
    SetEnvironmentVariableA(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

// Unlike StartHelper this hands back the child even when it did not get ready and was ended, so
// the caller can still ask for its exit code.
ChildProcess StartStandIn(const StandInOptions& options) {
    ReadyEvent ready;
    std::vector<std::string> args = {"--ready", ready.Name()};
    if (!options.record.empty()) args.insert(args.end(), {"--record", options.record});
    if (options.ignoreClose) args.push_back("--ignore-close");
    if (!options.title.empty()) args.insert(args.end(), {"--title", options.title});
    ChildProcess child =
        ChildProcess::Start(options.program.empty() ? StandInPath() : options.program, args);
    if (child.Started() && !ready.Wait(child.Handle())) child.Kill();
    return child;
}

// Each message is three numbers separated by white space. Reading stops at the first that does not
// parse, and a missing file gives an empty list.
std::vector<RecordedMessage> ReadRecord(const std::string& path) {
    std::vector<RecordedMessage> messages;
    std::ifstream file(path);
    RecordedMessage m{};
    while (file >> m.message >> m.wParam >> m.lParam) messages.push_back(m);
    return messages;
}

std::optional<ShownMessageBox> WaitForMessageBox(const ChildProcess& process) {
    struct Search {
        DWORD id;
        HWND found;
    } search{process.Id(), nullptr};
    // A process that ends shows nothing more.
    WaitUntil([&] {
        // The callback captures nothing, as it has to convert to a plain function pointer; process
        // id and result travel through the LPARAM. "#32770" is the system's class for dialogs, so
        // a wizard is found as well as a message box.
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                auto& s = *reinterpret_cast<Search*>(param);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                char className[32] = {};
                GetClassNameA(window, className, sizeof className);
                // Visible once the box has been laid out and its texts set.
                if (owner == s.id && std::string(className) == "#32770" &&
                    IsWindowVisible(window)) {
                    s.found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        // Checked after the windows were searched, so a process that ends without a dialog stops
        // the wait early. Tests use this to show that a silent run asks nothing.
        return search.found != nullptr || !process.Running();
    });
    if (search.found == nullptr) return std::nullopt;
    ShownMessageBox box;
    box.window = search.found;
    box.caption = WindowText(search.found);
    // 0xFFFF is the id of the text control in a system message box.
    box.text = WindowText(GetDlgItem(search.found, 0xFFFF));
    // The buttons are listed in the order of these ids, not as they lie on the screen: a box with
    // Yes, No and Cancel gives Cancel, Yes, No.
    for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
        HWND button = GetDlgItem(search.found, id);
        if (button == nullptr || !IsWindowVisible(button)) continue;
        box.buttons.push_back(WindowText(button));
        // The low four bits of the style hold the button's type; the other bits would spoil the
        // comparison.
        if ((GetWindowLongA(button, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON) box.defaultButton = id;
    }
    return box;
}

void Answer(const ShownMessageBox& box, int button) {
    // Sends the dialog what a click on the button would. Posting returns at once, where sending
    // would hold this process until the dialog's owner had handled it.
    PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.window, button)));
    // Gone before the caller looks for the next one.
    (void)WaitUntil([&] { return !IsWindow(box.window); });
}

bool CarryOutRestartOperations() {
    char folder[MAX_PATH];
    UINT length = GetSystemDirectoryA(folder, sizeof folder);
    ChildProcess wineboot =
        ChildProcess::Start(std::string(folder, length) + "\\wineboot.exe", {"-r"});
    // A run that does not end in time gives no exit code and so counts as failed too.
    return wineboot.Started() && wineboot.Wait() == 0u;
}

ScratchFolder::ScratchFolder() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // GetTempPathA returns a path with a trailing backslash, so none is added.
    path_ = std::string(temp) + UniqueName("dir");
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    RemoveTree(path_);
}

namespace {

// The path of a file as the Unix side of Wine knows it.
std::string UnixPath(const std::string& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    // The function is exported by Wine's kernel32 alone, so it is looked up at run time, once, and
    // not linked. Where it is absent the result is an empty path.
    static const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t wide[MAX_PATH * 2] = {};
    if (toUnix == nullptr ||
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2) == 0) {
        return {};
    }
    char* unix = toUnix(wide);
    if (unix == nullptr) return {};
    std::string result = unix;
    // The string was allocated on the process heap by Wine, and the caller has to free it.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Starts a Unix program (Wine starts one from its Unix path) and waits until
// `done` says that it has done its work: Wine hands back no handle of the Unix
// process to wait on.
bool RunUnix(const std::string& program, const std::vector<std::string>& args,
             const std::function<bool()>& done) {
    std::string commandLine = QuoteForCommandLine(program);
    for (const std::string& arg : args) commandLine += " " + QuoteForCommandLine(arg);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // Drive Z: is where Wine normally maps the Unix root, so "/bin/ln" is started as "Z:/bin/ln".
    // The program's exit code is not seen: success is whatever `done` finds before the timeout.
    if (!CreateProcessA(("Z:" + program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &info)) {
        return false;
    }
    if (info.hThread != nullptr) CloseHandle(info.hThread);
    if (info.hProcess != nullptr) CloseHandle(info.hProcess);
    return WaitUntil(done);
}

}  // namespace

PlantedLink::PlantedLink(const std::string& link, const std::string& target) : link_(link) {
    // The link's own folder exists and the link does not: its Unix path is that
    // of the folder and the name.
    const size_t separator = link.find_last_of('\\');
    const std::string folder = UnixPath(link.substr(0, separator));
    const std::string pointsTo = UnixPath(target);
    if (folder.empty() || pointsTo.empty()) return;
    // "--" ends the options of ln, so that a name starting with a dash is not taken for one. The
    // link counts as planted only once it can be seen from the Windows side.
    planted_ =
        RunUnix("/bin/ln", {"-s", "--", pointsTo, folder + "/" + link.substr(separator + 1)},
                [&link] { return GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

PlantedLink::~PlantedLink() {
    // If the link was not planted, whatever stands at that path is left alone.
    if (!planted_) return;
    const size_t separator = link_.find_last_of('\\');
    const std::string folder = UnixPath(link_.substr(0, separator));
    if (folder.empty()) return;
    (void)RunUnix("/bin/rm", {"-f", "--", folder + "/" + link_.substr(separator + 1)},
                  [this] { return GetFileAttributesA(link_.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

// Deletes depth first, since RemoveDirectoryA removes only empty folders. Errors are passed over,
// and a path that does not exist is harmless.
void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA entry;
    UniqueFind find(FindFirstFileA((path + "\\*").c_str(), &entry));
    if (find) {
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                (void)RemoveDirectoryA(child.c_str());  // the link, never what it points to
            } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // DeleteFileA refuses read-only files, so the attribute is cleared first.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(find.Get(), &entry));
    }
    // The search holds the folder open, so it is closed before the folder itself is removed.
    find.Reset();
    RemoveDirectoryA(path.c_str());
}

namespace {

void AddEntries(const std::string& folder, const std::string& prefix, bool recursive,
                std::vector<std::string>& names) {
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA((folder + "\\*").c_str(), &entry));
    if (!search) return;
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        names.push_back(prefix + name);
        if (recursive && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // The prefix carries the path from the starting folder: a file b.txt in the subfolder
            // a is listed as "a\b.txt", after the entry "a" for the subfolder itself.
            AddEntries(folder + "\\" + name, prefix + name + "\\", true, names);
        }
    } while (FindNextFileA(search.Get(), &entry));
}

}  // namespace

std::vector<std::string> ListFolder(const std::string& folder, bool recursive) {
    std::vector<std::string> names;
    AddEntries(folder, "", recursive, names);
    // The file system promises no order, so the names are sorted to let tests compare with a fixed
    // list. The comparison is by bytes, which puts "Z" ahead of "a".
    std::sort(names.begin(), names.end());
    return names;
}

// Left unsorted, unlike ListFolder, so that a test sees the order in which a search by the program
// would meet the files. "." and ".." are kept when the pattern matches them.
std::vector<std::string> SearchOrder(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA(pattern.c_str(), &entry));
    if (!search) return names;
    do {
        names.push_back(entry.cFileName);
    } while (FindNextFileA(search.Get(), &entry));
    return names;
}

// True for folders as well as files.
bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Binary mode keeps line ends as given, so "\r\n" does not become "\r\r\n". An existing file is
// replaced. Within this namespace the name hides Win32's function, as ReadFile does too.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A missing file and an empty one both give an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string FromLatin1(std::string_view latin1) {
    std::wstring wide;
    // Latin-1 bytes equal their Unicode code points. The step through unsigned char matters where
    // char is signed: 0xE9 would otherwise widen to 0xFFE9 instead of 0x00E9.
    for (const char c : latin1) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    BOOL lossy = FALSE;
    // For UTF-8 the call fails if it is asked whether a default character was used, so null is
    // passed then. The byte 0xE9 becomes the two bytes C3 A9 there, and stays one byte in code
    // page 1252.
    const bool utf8 = GetACP() == CP_UTF8;
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, utf8 ? nullptr : &lossy);
    std::string narrow(static_cast<size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), size,
                        nullptr, utf8 ? nullptr : &lossy);
    // An empty result for text that is not empty tells the test that this code page cannot hold
    // it.
    return lossy ? std::string() : narrow;
}

}  // namespace qs::test
