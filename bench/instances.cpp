// The running-instance list under load: what registering and unregistering
// cost while 1,000 entries are listed and a few hundred top-level windows of
// other processes exist, against one enumeration of those windows, and
// against the per-process search of the original design (kept here only, for
// the comparison).
//
//   instances.exe [ROUNDS [OLD_ROUNDS]]   (default 15 and 1: the old search takes
//                                          seconds per operation)
//
// The windows belong to child processes (this program again, with --windows):
//   4 copies of the product, listed: a main window "Quillshot 6 - ..." made
//     first, then 3 floating palettes (owned tool windows) and a hidden tool
//     window above it, so that the search looks at all of them before it
//   2 other programs, not listed, with 140 windows each, a third of them hidden
// The list holds the 4 copies, this process and stale IDs up to 999 entries;
// registering one more makes 1,000.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "instances/core/instance_table.h"
#include "instances/core/product_family.h"
#include "instances/win32/instance_manager.h"
#include "instances/win32/main_window_finder.h"

namespace {

using qs::COXInstanceManager;
using qs::InstanceTable;

// RunBenchmark starts the product copies first and tells them apart by index. Together the
// children own 300 top-level windows: 4 copies with 5 each and 2 programs with 140 each.
constexpr int kProductCopies = 4;
constexpr int kPalettesPerCopy = 3;
constexpr int kOtherPrograms = 2;
constexpr int kWindowsPerOtherProgram = 140;
constexpr uint32_t kListed = qs::kInstanceCapacity - 1;  // one more registers

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency;
}

// Sorts its own copy, so the caller's order is kept. Needs at least one value. With an even count
// it averages the middle two: 1, 2, 4, 10 gives 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// --- The child processes that own the windows --------------------------------

HWND MakeWindow(const char* title, DWORD exStyle, HWND owner, bool visible) {
    // An owner given with an overlapped style makes an owned window, not a child window, so
    // EnumWindows still reports it.
    HWND window = CreateWindowExA(exStyle, "BenchWindow", title, WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                  100, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window && visible) ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

// The whole life of a child process: it makes its windows, signals the parent, then handles
// messages until the parent terminates it.
int RunWindowOwner(bool product, const char* readyEvent) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "BenchWindow";
    RegisterClassA(&windowClass);
    if (product) {
        HWND main = MakeWindow("Quillshot 6 - holiday.png", 0, nullptr, true);
        for (int i = 0; i < kPalettesPerCopy; ++i)
            MakeWindow("Quillshot palette", WS_EX_TOOLWINDOW, main, true);
        MakeWindow("Quillshot tip", WS_EX_TOOLWINDOW, nullptr, false);
    } else {
        // Every third window stays hidden, starting with the first: 47 of the 140, leaving 93
        // visible.
        for (int i = 0; i < kWindowsPerOtherProgram; ++i) {
            std::string title = "Document " + std::to_string(i) + " - Editor";
            MakeWindow(title.c_str(), 0, nullptr, i % 3 != 0);
        }
    }
    // Signalled only once all windows exist, or the parent could start measuring with some of them
    // missing.
    if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, readyEvent)) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    // Keeps the process and its windows alive, and drains the notices that registering and
    // unregistering post to the main window.
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

// The process handle stays open until the end of the benchmark, which also keeps the process ID
// from being given to another process.
struct Child {
    PROCESS_INFORMATION info = {};
};

// True only if the child reports its windows ready within 30 seconds. The process information is
// left in the child for the caller, who needs the ID and closes the handles.
bool StartWindowOwner(bool product, Child& child) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string event = "BenchWindowsReady" + std::to_string(GetTickCount64());
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
    // The path is quoted because it may contain spaces. The child sees four arguments, program,
    // --windows, kind and event name, which is the form main looks for.
    std::string command =
        std::string("\"") + self + "\" --windows " + (product ? "product " : "other ") + event;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    bool started = CreateProcessA(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &child.info);
    HANDLE waits[] = {ready, child.info.hProcess};
    // Waiting on the process as well ends the wait at once if the child dies early. The event is
    // at index 0, so only its signal counts as success; the process ending gives index 1.
    bool up = started && WaitForMultipleObjects(2, waits, FALSE, 30000) == WAIT_OBJECT_0;
    CloseHandle(ready);
    return up;
}

// --- The shared list, as a peer sees it ------------------------------------

class ListAccess {
  public:
    // Opens the objects and never creates them, so a manager must exist beforehand. The names have
    // to match the manager's exactly; if either is absent, Open() returns false.
    ListAccess() {
        std::string name = COXInstanceManager::kListName;
        mutex_ = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE,
                            ("COXInstanceManager_InstanceList_Mutex_" + name).c_str());
        mapping_ = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE,
                                    ("COXInstanceManager_FileMap_" + name).c_str());
    }
    ~ListAccess() {
        if (mapping_) CloseHandle(mapping_);
        if (mutex_) CloseHandle(mutex_);
    }
    bool Open() const { return mutex_ && mapping_; }

    // The frame of every list operation, as the program has it.
    template <typename Work>
    void Change(Work&& work) {
        // The table lies directly on the mapped view, so the work must not keep it or anything
        // pointing into it. The view is unmapped before the mutex is released, so this code
        // touches the list only while holding the lock.
        void* view = MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, qs::kListBytes);
        WaitForSingleObject(mutex_, INFINITE);
        InstanceTable table(std::span<uint8_t>(static_cast<uint8_t*>(view), qs::kListBytes));
        work(table);
        UnmapViewOfFile(view);
        ReleaseMutex(mutex_);
    }

  private:
    HANDLE mutex_ = nullptr;
    HANDLE mapping_ = nullptr;
};

// --- The original design: one enumeration per listed process ---------------

struct OneProcess {
    DWORD id;
    HWND found;
};

// TRUE goes on to the next window, FALSE ends the enumeration at the first match. The title is
// read last, only for windows that passed the process, owner and style tests.
BOOL CALLBACK VisitForOneProcess(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<OneProcess*>(param);
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    if (id != search.id) return TRUE;
    if (GetWindow(window, GW_OWNER) != nullptr) return TRUE;
    // Catches the hidden tip window, which has no owner and so passes the test before; the
    // palettes are already out by their owner.
    if (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return TRUE;
    char title[qs::kWindowTitleBuffer] = {};
    int length = GetWindowTextA(window, title, sizeof title);
    if (length <= 0 || !qs::IsMainWindowTitle(std::string_view(title, length))) return TRUE;
    search.found = window;
    return FALSE;
}

// Null if no window fits. For a stale ID nothing ends the enumeration early, so each one costs a
// full pass over all windows.
HWND FindMainWindowPerProcess(DWORD id) {
    OneProcess search = {id, nullptr};
    EnumWindows(VisitForOneProcess, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Holds the list's mutex through one enumeration per entry, 999 of them here. The newcomer is
// appended after the notices, so it is not told about itself. A full list is left as it is and
// nobody is notified.
void RegisterPerProcess(ListAccess& list, uint32_t id) {
    list.Change([id](InstanceTable& table) {
        if (table.IsFull()) return;
        for (uint32_t listed : table.Entries()) {
            if (HWND window = FindMainWindowPerProcess(listed))
                PostMessageA(window, qs::WM_INSTANCE_ADDED, 0, static_cast<LPARAM>(id));
        }
        (void)table.Append(id);
    });
}

// Removes the ID first, so the notices go only to those that remain. An ID that is not listed
// costs no enumeration at all.
void UnregisterPerProcess(ListAccess& list, uint32_t id) {
    list.Change([id](InstanceTable& table) {
        if (!table.Remove(id)) return;
        for (uint32_t listed : table.Entries()) {
            if (HWND window = FindMainWindowPerProcess(listed))
                PostMessageA(window, qs::WM_INSTANCE_REMOVED, 0, static_cast<LPARAM>(id));
        }
    });
}

// --- One window enumeration: the yardstick ---------------------------------

BOOL CALLBACK CountWindow(HWND window, LPARAM param) {
    // The owner lookup is included because a search for main windows needs it for every window
    // too, which makes this pass a fair unit of comparison.
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    *reinterpret_cast<DWORD*>(param) += id != 0;
    return TRUE;
}

DWORD EnumerateOnce() {
    DWORD windows = 0;
    EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Returns 0 if every registration worked and both searches agree, otherwise 1. Both round counts
// must be at least 1, because each median needs a value.
int RunBenchmark(int rounds, int oldRounds) {
    std::vector<Child> children(kProductCopies + kOtherPrograms);
    for (size_t i = 0; i < children.size(); ++i) {
        if (!StartWindowOwner(i < kProductCopies, children[i])) {
            std::fprintf(stderr, "a window owner did not start\n");
            return 1;
        }
    }
    int status = 0;
    {
        COXInstanceManager manager;  // joins (and here makes) the list
        // Must follow the manager, which makes the shared objects that this one only opens.
        ListAccess list;
        if (!list.Open()) {
            std::fprintf(stderr, "the list could not be opened\n");
            return 1;
        }
        // Fills up to kListed whatever the manager has already entered. The stale IDs run 5, 9, 13
        // and so on, each one more than a multiple of 4.
        list.Change([&](InstanceTable& table) {
            for (int i = 0; i < kProductCopies; ++i)
                (void)table.Append(children[i].info.dwProcessId);
            // Stale IDs: no process has them (Wine and Windows hand out multiples of 4).
            for (uint32_t id = 1; table.Count() < kListed; ++id) (void)table.Append(id * 4 + 1);
        });
        // Also one more than a multiple of 4, so no process has it, and far above the stale IDs,
        // which end below 4,000. Removing it therefore cannot hit another entry.
        const uint32_t newcomer = 4000001;

        std::vector<double> enumerate, registering, unregistering, oldRegistering, oldUnregistering;
        DWORD windows = 0;
        // Each registration is undone within the round, so every measurement starts from the same
        // 999 entries.
        for (int round = 0; round < rounds; ++round) {
            double start = Now();
            windows = EnumerateOnce();
            enumerate.push_back(Now() - start);

            start = Now();
            bool registered = manager.RegisterProcess(newcomer);
            registering.push_back(Now() - start);
            start = Now();
            bool unregistered = manager.UnregisterProcess(newcomer);
            unregistering.push_back(Now() - start);
            if (!registered || !unregistered) status = 1;
            // The old search is timed in the first oldRounds rounds only; later rounds measure
            // just the enumeration and the program's own calls.
            if (round >= oldRounds) continue;

            start = Now();
            RegisterPerProcess(list, newcomer);
            oldRegistering.push_back(Now() - start);
            start = Now();
            UnregisterPerProcess(list, newcomer);
            oldUnregistering.push_back(Now() - start);
        }

        // Both searches choose the same windows.
        std::vector<uint32_t> ids;
        (void)manager.CopyInstanceList(ids);
        // Position i of the result belongs to ids[i], which the comparison below relies on. It
        // repeats the old search for every entry, outside the timings.
        std::vector<HWND> found = qs::FindMainWindows(ids);
        int differences = 0, mainWindows = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            differences += found[i] != FindMainWindowPerProcess(ids[i]);
            mainWindows += found[i] != nullptr;
        }
        if (differences) status = 1;

        double once = Median(enumerate);
        // Prints the median, its ratio to one enumeration, and the fastest and slowest round. A
        // median of 1.0 ms against an enumeration of 0.5 ms shows as 2.0 x.
        auto row = [once](const char* what, const std::vector<double>& times) {
            double median = Median(times);
            std::printf("%-44s %9.2f ms  %7.1f x one enumeration  [%.2f-%.2f ms]\n", what,
                        median * 1e3, median / once,
                        *std::min_element(times.begin(), times.end()) * 1e3,
                        *std::max_element(times.begin(), times.end()) * 1e3);
        };
        std::printf(
            "%lu top-level windows, %zu listed entries (%d with a main window), "
            "median of %d rounds (the old search: %d)\n",
            static_cast<unsigned long>(windows), ids.size(), mainWindows, rounds, oldRounds);
        row("one window enumeration", enumerate);
        row("register, one pass (the program)", registering);
        row("unregister, one pass (the program)", unregistering);
        row("register, a pass per listed process (old)", oldRegistering);
        row("unregister, a pass per listed process (old)", oldUnregistering);
        std::printf("same main windows chosen by both searches: %s\n", differences ? "NO" : "yes");
    }
    // The children do not exit by themselves. Each gets up to 5 seconds to end before its handles
    // are closed.
    for (Child& child : children) {
        TerminateProcess(child.info.hProcess, 0);
        WaitForSingleObject(child.info.hProcess, 5000);
        CloseHandle(child.info.hProcess);
        CloseHandle(child.info.hThread);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested first, because a child started by StartWindowOwner must not run the benchmark itself.
    if (argc == 4 && std::string(argv[1]) == "--windows")
        return RunWindowOwner(std::string(argv[2]) == "product", argv[3]);
    // Text that is not a number reads as 0 and is raised to 1.
    int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 15;
    int oldRounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 1;
    // The old search cannot run more often than there are rounds, so "3 10" becomes 3 and 3, and
    // the count printed is the count measured.
    return RunBenchmark(rounds, std::min(rounds, oldRounds));
}
