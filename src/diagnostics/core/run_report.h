// The diagnostic log that "-log FILE" asks for: a text that a person reads to
// learn what one run did. This is what every run writes first and last, the
// same for each role; what each role does in between, it says in its own words
// (install/core/installation_report.h, uninstall/core/removal_report.h).
//
// It is a file of its own, never the uninstall log: that one is a contract with
// the uninstaller, this one is read by people.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// Why the run asks nobody anything, or that it does.
enum class Attendance {
    kAttended,      // the wizard and its questions
    kSilent,        // "-s": no wizard and no question
    kQuietSwitch,   // "-quiet": nothing shown at all
    kQuietStation,  // the window station is one that no person sees
};

// What is known of a run when it starts.
struct RunFacts {
    std::string role;            // "setup", "uninstaller", "temporary copy"
    std::string started;         // the local time, "2025-01-14 10:47:25"
    std::string program;         // the program's full path
    std::string programVersion;  // its file version, "6.30.2.0"
    std::string commandLine;     // as the process was given it
    std::string windows;         // WindowsText
    Attendance attendance = Attendance::kAttended;
};

// The lines that open the log.
std::vector<std::string> RunHeader(const RunFacts& facts);

// "10.0 build 19045, 64-bit", and whether this program runs as a 32-bit
// process on it.
std::string WindowsText(unsigned major, unsigned minor, unsigned build, bool windows64,
                        bool program32);

// "2025-01-14 10:47:25".
std::string LocalTimeText(int year, int month, int day, int hour, int minute, int second);

// The line a run writes when another installation or removal holds the lock
// and it is to wait, at most `limitMs`; `squatted` when what holds the lock's
// name is no lock at all, which counts as one held.
std::string LockWaitLine(bool squatted, uint32_t limitMs);

// The line after the wait: how long it took, and whether the run has the lock
// now or ends.
std::string LockWaitedLine(uint32_t waitedMs, bool held);

// The line that closes the log: the exit status and what it means.
std::string ExitStatusLine(int status);

// An error code as the log shows it beside the system's text for it: a Win32
// code in decimal, an HRESULT (high bit set) in hexadecimal.
std::string ErrorCodeText(uint32_t error);

// "failed: <what>: <reason> (error N)", without what or reason when they are
// empty; the reason is the system's text.
std::string FailureText(std::string_view what, std::string_view reason, uint32_t error);

}  // namespace qs
