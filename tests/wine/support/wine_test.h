// What the tests that run under Wine share: the built programs, real child
// processes, the message boxes they show, scratch folders.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/win32/handles.h"

namespace qs::test {

using namespace std::chrono_literals;
constexpr auto kPatience = 60s;  // how long a test waits for another process

// Asks the condition again and again, a few milliseconds apart, until it holds
// or the time runs out: for what another process does in its own time. True when
// it held; asked at least once, even with no time given.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kPatience);

// A file of the build folder, by its path relative to it ("setup.exe",
// "fixtures/helper.exe").
std::string BuildPath(const std::string& relative);

// The stand-in of the product at the build's default version.
std::string StandInPath();

// A named event that a child process sets when it is ready.
class ReadyEvent {
  public:
    ReadyEvent();
    const std::string& Name() const { return name_; }
    bool Wait(HANDLE process) const;  // false when the process ended first or time ran out

  private:
    std::string name_;
    UniqueHandle event_;
};

// A child process that the test owns: it is killed when the test ends.
// Whatever it starts in turn is the test's too (see EndProcessesOfTheTest).
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(ChildProcess&&) = default;
    ChildProcess& operator=(ChildProcess&&) = default;
    ~ChildProcess();

    // Starts program with the arguments (quoted as needed) in the given folder
    // (the current one when empty), on the given desktop ("Station\\Desktop";
    // this process's when empty). Check Started().
    static ChildProcess Start(const std::string& program, const std::vector<std::string>& args,
                              const std::string& folder = {}, const std::string& desktop = {});
    // Takes charge of a running process that the test did not start itself.
    // Check Started().
    static ChildProcess Adopt(DWORD id);

    bool Started() const { return static_cast<bool>(process_); }
    HANDLE Handle() const { return process_.Get(); }
    uint32_t Id() const { return id_; }
    bool Running() const;
    // The exit code, or nothing when the process is still running after the wait.
    std::optional<DWORD> Wait(std::chrono::milliseconds timeout = kPatience) const;
    void Kill();

  private:
    UniqueHandle process_;
    uint32_t id_ = 0;
};

// A window station of the test's own with a desktop in it, as a service or a
// deployment agent running as SYSTEM has one: a program started there
// (ChildProcess::Start with Desktop()) shows its windows where no person sees
// them, and its station is not visible. Closed with the object.
class HiddenWindowStation {
  public:
    HiddenWindowStation();
    ~HiddenWindowStation();
    HiddenWindowStation(const HiddenWindowStation&) = delete;
    HiddenWindowStation& operator=(const HiddenWindowStation&) = delete;

    bool Made() const { return station_ != nullptr && desktop_ != nullptr; }
    // "Station\\Default", for STARTUPINFO's lpDesktop.
    const std::string& Desktop() const { return desktopName_; }

  private:
    HWINSTA station_ = nullptr;
    HDESK desktop_ = nullptr;
    std::string desktopName_;
};

// The first process that the parent started whose program's file name begins
// with the prefix (any case; "uni" for the uninstaller's copy), as soon as it
// shows up; not Started() when none does in time. It is found even after the
// parent has ended. Other processes that the parent starts (Wine's own, such as
// its desktop) are passed over.
ChildProcess WaitForChildOf(const ChildProcess& parent, const std::string& programPrefix,
                            std::chrono::milliseconds timeout = kPatience);

// Every process that this test started (ChildProcess::Start) and every one that
// those started in turn: they are put into a job object of the test program's
// as they start, and whatever of them still runs is ended when the test ends,
// whether it passed or failed, so that no process of one test outlives it to
// hold what the next one needs (the running-instance list, a file). Wine's own
// programs (from the system folder) are left running. The test program's
// main() installs it.
void EndProcessesOfTheTest();

// Waits until no process that this test started runs any more; false when
// time runs out.
bool WaitUntilTheTestsProcessesHaveEnded(std::chrono::milliseconds timeout = kPatience);

// How many processes have been this test's, ended ones included: once none
// runs, how many it and its children started.
size_t ProcessesOfTheTest();

// A helper process (fixtures/helper.exe) that holds a file open without sharing
// (`--hold`), keeps a library loaded (`--load`) or owns a named mutex (`--own`)
// until it is killed. Started once it has taken hold; not Started() when it
// could not.
ChildProcess StartHelper(const std::vector<std::string>& options);

// An environment variable of this process, and so of the processes it starts,
// set for the lifetime of the object.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const std::string& name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

struct StandInOptions {
    std::string program;  // empty: StandInPath()
    std::string record;   // file for the messages it receives
    bool ignoreClose = false;
    std::string title;
};

// Starts a stand-in and waits until its window is up and it is listed.
ChildProcess StartStandIn(const StandInOptions& options = {});

// One line the stand-in recorded: a message it received.
struct RecordedMessage {
    UINT message;
    uint64_t wParam;
    int64_t lParam;
    bool operator==(const RecordedMessage&) const = default;
};
std::vector<RecordedMessage> ReadRecord(const std::string& path);

// A message box that another process shows.
struct ShownMessageBox {
    HWND window = nullptr;
    std::string caption;
    std::string text;
    std::vector<std::string> buttons;  // the captions of its visible buttons
    int defaultButton = 0;             // the id of its default button
};

// Waits until the process shows a message box; nothing when it ends first or
// time runs out.
std::optional<ShownMessageBox> WaitForMessageBox(const ChildProcess& process);
// Presses a button (IDYES, IDNO, IDOK, ...) of a shown message box.
void Answer(const ShownMessageBox& box, int button);

// Carries out the prefix's pending restart-time file operations (delayed moves
// and the [rename] section of WININIT.INI) as a restart of Windows would, with
// `wineboot -r`; true when it ran through. It runs every pending operation of
// the prefix: tests that call it are RESTART tests (tests/wine/CMakeLists.txt).
bool CarryOutRestartOperations();

// A folder of its own for one test, removed with everything in it afterwards.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};

// A link that someone has put in place of a folder or file: a Unix symbolic
// link made through Wine, which programs see as a reparse point (as Windows
// shows a junction) when it points to a folder, and which file operations
// follow. Removed (the link alone) with the object.
class PlantedLink {
  public:
    PlantedLink(const std::string& link, const std::string& target);
    ~PlantedLink();
    PlantedLink(const PlantedLink&) = delete;
    PlantedLink& operator=(const PlantedLink&) = delete;

    bool Planted() const { return planted_; }

  private:
    std::string link_;
    bool planted_ = false;
};

// Removes a folder with everything in it. A link inside is not followed.
void RemoveTree(const std::string& path);
// The names in a folder, sorted, without "." and ".."; with `recursive`, the
// contents of its sub-folders too, as relative paths ("help\\index.htm").
std::vector<std::string> ListFolder(const std::string& folder, bool recursive = false);
// The names that a search of the pattern returns, in the file system's order
// (which is the order a pattern's files are placed in).
std::vector<std::string> SearchOrder(const std::string& pattern);
bool FileExists(const std::string& path);
// Text whose bytes are Latin-1 characters ("Caf\xE9"), in this process's code
// page: the same bytes in code page 1252, UTF-8 in a test program that runs in
// UTF-8 as setup does. Empty when the code page cannot spell it.
std::string FromLatin1(std::string_view latin1);
void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

}  // namespace qs::test
