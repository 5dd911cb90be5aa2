/*
 * Words the lines common to the runs' logs from values handed in, without asking the system
 * anything itself. RunHeader assembles the opening lines from RunFacts, with AttendanceText
 * supplying the one on who may be asked. The two lock lines share SecondsText, and FailureText
 * ends with what ErrorCodeText returns. No state is kept between calls, so the order of the lines
 * in a log is the caller's affair.
 */
#include "diagnostics/core/run_report.h"

#include <cstdio>

#include "base/core/exit_status.h"

namespace qs {
namespace {

// The views refer to string literals, so they stay valid after the return. A value outside the
// enumeration gives an empty text.
std::string_view AttendanceText(Attendance attendance) {
    switch (attendance) {
        case Attendance::kAttended:
            return "attended: the wizard and its questions";
        case Attendance::kSilent:
            return "silent (-s): no wizard and no question";
        case Attendance::kQuietSwitch:
            return "quiet (-quiet): no question, message box, wizard, page or product start";
        case Attendance::kQuietStation:
            return "quiet: no person sees this window station (a service or a system agent), "
                   "so no question, message box, wizard, page or product start";
    }
    return {};
}

// Tenths of a second, as "12.3 s".
std::string SecondsText(uint32_t ms) {
    char text[32];
    // Whole-number division cuts off and never rounds up: 12390 ms gives 12 and 390 / 100 = 3, so
    // "12.3 s", and 99 ms reads "0.0 s".
    std::snprintf(text, sizeof text, "%u.%u s", ms / 1000, ms % 1000 / 100);
    return text;
}

}  // namespace

std::string LockWaitLine(bool squatted, uint32_t limitMs) {
    std::string line = "Another installation or removal of Quillshot is at work: ";
    if (squatted) line += "the name of its lock is held by an object that is no lock; ";
    return line + "this run waits for it to end (at most " + SecondsText(limitMs) + ")";
}

std::string LockWaitedLine(uint32_t waitedMs, bool held) {
    if (held)
        return "Waited " + SecondsText(waitedMs) + " for the other installation or removal to end";
    return "Waited " + SecondsText(waitedMs) +
           ": another installation or removal is still at work, so this run ends";
}

std::vector<std::string> RunHeader(const RunFacts& facts) {
    std::string program = "Program: " + facts.program;
    if (!facts.programVersion.empty()) program += ", version " + facts.programVersion;
    return {
        "Quillshot Setup, " + facts.role + ": diagnostic log",
        "Started: " + facts.started,
        program,
        "Command line: " + facts.commandLine,
        "Windows: " + facts.windows,
        "Run: " + std::string(AttendanceText(facts.attendance)),
    };
}

std::string WindowsText(unsigned major, unsigned minor, unsigned build, bool windows64,
                        bool program32) {
    char text[96];
    std::snprintf(text, sizeof text, "%u.%u build %u, %s", major, minor, build,
                  windows64 ? "64-bit" : "32-bit");
    std::string result = text;
    // Said only for the mixed case; a 32-bit program on 32-bit Windows gets no remark.
    if (windows64 && program32) result += ", this program running as a 32-bit process";
    return result;
}

std::string LocalTimeText(int year, int month, int day, int hour, int minute, int second) {
    char text[48];
    // Zero padding keeps the width fixed, as in "2025-01-14 09:05:03", so that times also sort as
    // text.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return text;
}

std::string ExitStatusLine(int status) {
    std::string line = "Exit status: " + std::to_string(status);
    const std::string_view meaning = ExitStatusMeaning(status);
    // A status with no known meaning stands as the bare number.
    if (!meaning.empty()) line += " (" + std::string(meaning) + ")";
    return line;
}

std::string ErrorCodeText(uint32_t error) {
    char text[32];
    // The high bit alone decides: 5 gives "5", while 0x80070005 keeps its familiar form instead of
    // 2147942405.
    if ((error & 0x80000000u) != 0)
        std::snprintf(text, sizeof text, "0x%08X", error);
    else
        std::snprintf(text, sizeof text, "%u", error);
    return text;
}

std::string FailureText(std::string_view what, std::string_view reason, uint32_t error) {
    std::string text = "failed";
    if (!what.empty()) text += ": " + std::string(what);
    if (!reason.empty()) text += ": " + std::string(reason);
    // The code is added even when both texts are empty: "failed (error 5)".
    text += " (error " + ErrorCodeText(error) + ")";
    return text;
}

}  // namespace qs
