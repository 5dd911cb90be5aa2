#include "support/wine_test.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/core/paths.h"

namespace qs::test {
namespace {

std::string ModuleFolder() {
    char path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return DriveAndDirectory(std::string(path, length));
}

std::string UniqueName(const char* kind) {
    static std::atomic<int> counter{0};
    char name[128];
    std::snprintf(name, sizeof name, "qs-test-%s-%lu-%d-%lu", kind, GetCurrentProcessId(),
                  counter++, GetTickCount());
    return name;
}

// Quoting by the rules that the C runtime uses to split a command line.
std::string QuoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

std::string WindowText(HWND window) {
    char text[1024] = {};
    int length = GetWindowTextA(window, text, sizeof text);
    return std::string(text, length > 0 ? length : 0);
}

}  // namespace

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

ReadyEvent::ReadyEvent()
    : name_(UniqueName("ready")), event_(CreateEventA(nullptr, TRUE, FALSE, name_.c_str())) {}

bool ReadyEvent::Wait(HANDLE process) const {
    HANDLE handles[] = {event_.Get(), process};
    DWORD timeout = static_cast<DWORD>(std::chrono::milliseconds(kPatience).count());
    return WaitForMultipleObjects(2, handles, FALSE, timeout) == WAIT_OBJECT_0;
}

ChildProcess::~ChildProcess() {
    Kill();
}

ChildProcess ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& folder) {
    std::string commandLine = QuoteArgument(program);
    for (const std::string& arg : args) commandLine += " " + QuoteArgument(arg);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    ChildProcess child;
    if (CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        CloseHandle(info.hThread);
        child.process_.Reset(info.hProcess);
        child.id_ = info.dwProcessId;
    }
    return child;
}

bool ChildProcess::Running() const {
    return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> ChildProcess::Wait(std::chrono::milliseconds timeout) const {
    if (!process_ ||
        WaitForSingleObject(process_.Get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.Get(), &code);
    return code;
}

void ChildProcess::Kill() {
    if (Running()) {
        TerminateProcess(process_.Get(), 99);
        WaitForSingleObject(process_.Get(), 5000);
    }
}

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
    };
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        Search search{process.Id(), nullptr};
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
        if (search.found != nullptr) {
            ShownMessageBox box;
            box.window = search.found;
            box.caption = WindowText(search.found);
            box.text = WindowText(GetDlgItem(search.found, 0xFFFF));
            for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
                HWND button = GetDlgItem(search.found, id);
                if (button == nullptr || !IsWindowVisible(button)) continue;
                box.buttons.push_back(WindowText(button));
                if ((GetWindowLongA(button, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON) {
                    box.defaultButton = id;
                }
            }
            return box;
        }
        // Waiting on the process itself: a process that ends shows nothing more.
        if (WaitForSingleObject(process.Handle(), 20) == WAIT_OBJECT_0) return std::nullopt;
    }
    return std::nullopt;
}

void Answer(const ShownMessageBox& box, int button) {
    PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.window, button)));
    // Gone before the caller looks for the next one.
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (IsWindow(box.window) && std::chrono::steady_clock::now() < deadline) Sleep(10);
}

ScratchFolder::ScratchFolder() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    path_ = std::string(temp) + UniqueName("dir");
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    RemoveTree(path_);
}

void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA entry;
    UniqueFind find(FindFirstFileA((path + "\\*").c_str(), &entry));
    if (find) {
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(find.Get(), &entry));
    }
    find.Reset();
    RemoveDirectoryA(path.c_str());
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace qs::test
