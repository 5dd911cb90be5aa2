// What the diagnostic log says, line by line: a person reads it to learn what
// a run did, so each outcome must read as what happened.
#include <gtest/gtest.h>

#include "diagnostics/core/run_report.h"
#include "install/core/installation_report.h"
#include "uninstall/core/removal_report.h"

namespace qs {
namespace {

// The header is built from plain values placed in RunFacts, so the expected text does not depend
// on the clock or the Windows version of the machine that runs the test.
TEST(RunReport, OpensWithTheRunAndClosesWithTheStatusAndItsMeaning) {
    RunFacts facts;
    facts.role = "setup";
    // Single digits must come out padded to two places: month 1, day 4 and 9:5:7 read as
    // 2025-01-04 09:05:07.
    facts.started = LocalTimeText(2025, 1, 4, 9, 5, 7);
    facts.program = "C:\\pkg\\setup.exe";
    facts.programVersion = "6.30.2.0";
    facts.commandLine = "setup.exe -quiet -log x.log";
    facts.windows = WindowsText(10, 0, 19045, true, true);
    facts.attendance = Attendance::kQuietStation;
    const std::vector<std::string> header = RunHeader(facts);
    // Asserted rather than expected: a shorter vector ends the test here, before the indexing up
    // to header[5] reads past its end.
    ASSERT_EQ(header.size(), 6u);
    EXPECT_EQ(header[1], "Started: 2025-01-04 09:05:07");
    EXPECT_EQ(header[2], "Program: C:\\pkg\\setup.exe, version 6.30.2.0");
    EXPECT_EQ(header[4],
              "Windows: 10.0 build 19045, 64-bit, this program running as a 32-bit process");
    // Looks for a fragment only, so the words around it may change without breaking the test.
    EXPECT_NE(header[5].find("no person sees this window station"), std::string::npos);

    struct Case {
        int status;
        const char* line;
    };
    // A status without a known meaning, here 7, gives the bare number and no parentheses.
    const Case cases[] = {
        {0, "Exit status: 0 (done)"},
        {3010, "Exit status: 3010 (done; a restart of Windows completes it)"},
        {1603, "Exit status: 1603 (incomplete: something could not be done (see above))"},
        {1622, "Exit status: 1622 (the log file cannot be written; nothing was changed)"},
        {7, "Exit status: 7"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExitStatusLine(c.status), c.line);
    EXPECT_EQ(FailureText("C:\\Q\\a.dll", "Access denied.", 5),
              "failed: C:\\Q\\a.dll: Access denied. (error 5)");
    // An empty path and an empty reason drop out together with their colons. The code then stands
    // alone, in hexadecimal for a value like 0x80070005, where the 5 above stays decimal.
    EXPECT_EQ(FailureText({}, "", 0x80070005u), "failed (error 0x80070005)");
}

// Times go in as milliseconds and come out as seconds with one decimal: 2500 reads as 2.5 s and
// 12345 as 12.3 s.
TEST(RunReport, AWaitForTheLockSaysWhyAndHowLongItTook) {
    EXPECT_EQ(LockWaitLine(false, 600000),
              "Another installation or removal of Quillshot is at work: this run waits for it "
              "to end (at most 600.0 s)");
    // True adds why the wait may look odd: the lock's name belongs to an object of another kind.
    // The limit is still stated at the end.
    EXPECT_EQ(LockWaitLine(true, 2500),
              "Another installation or removal of Quillshot is at work: the name of its lock is "
              "held by an object that is no lock; this run waits for it to end (at most 2.5 s)");
    EXPECT_EQ(LockWaitedLine(12345, true),
              "Waited 12.3 s for the other installation or removal to end");
    // False stands for a wait that ran out, so the line must also say that the run ends.
    EXPECT_EQ(LockWaitedLine(600000, false),
              "Waited 600.0 s: another installation or removal is still at work, so this run "
              "ends");
}

TEST(InstallationReport, EachPlacementReadsAsWhatBecameOfTheFile) {
    const std::string target = "C:\\Q\\Qshot6.exe";
    struct Case {
        PlacementResult result;
        // The path the error is about. When it equals the target it is not repeated; when it
        // differs, it is named between the target and the reason.
        std::string cause;
        const char* reason;
        std::string line;
    };
    const Case cases[] = {
        {PlacementResult::kPlaced, "", "", "  placed " + target},
        {PlacementResult::kReplaced, "", "", "  replaced " + target},
        {PlacementResult::kMovedAside, "", "",
         "  replaced " + target + "; the file in use was moved aside and goes at the next restart"},
        {PlacementResult::kAtRestart, target, "Access denied.",
         "  waits for the restart: " + target +
             " is in use; the new file takes its place when Windows restarts (Access denied.)"},
        {PlacementResult::kFailed, target, "There is not enough space on the disk.",
         "  failed: " + target + ": There is not enough space on the disk. (error 112)"},
        // The package's own file that cannot be read is named as the cause.
        {PlacementResult::kFailed, "D:\\pkg\\Qshot6.exe", "Access denied.",
         "  failed: " + target + ": D:\\pkg\\Qshot6.exe: Access denied. (error 112)"},
    };
    for (const Case& c : cases) {
        // Every outcome carries error 112, yet only the failed lines may show it: a file waiting
        // for the restart gives its reason without the number, and the successful placements give
        // neither.
        const PlacementOutcome outcome{c.result, "D:\\pkg\\Qshot6.exe", target, c.cause, 112};
        EXPECT_EQ(PlacementLine(outcome, c.reason), c.line);
    }
}

TEST(InstallationReport, ASkippedLineSaysWhy) {
    struct Case {
        const char* line;
        ScriptStep step;
        bool wow64;
        // No value means the script line gets no text at all, as for a line that is empty or holds
        // only spaces.
        std::optional<std::string> text;
    };
    // All but the last case pass a default step, so their result follows from how the line begins
    // and from the wow64 flag. In the last one the beginning is a known one, and the Outside
    // action supplies the reason.
    const Case cases[] = {
        {"", {}, true, std::nullopt},
        {"   ", {}, true, std::nullopt},
        {"File Copy x64: x64\\a.dll > a.dll",
         {},
         false,
         "  skipped: a line for 64-bit Windows only"},
        {"File copy: a.dll", {}, true, "  skipped: setup knows no line that begins so"},
        {"# a note", {}, true, "  a note"},
        {"File Del: old.dll",
         {},
         true,
         "  nothing to place: deleted before an upgrade, and by the uninstaller"},
        {"File Copy: ..\\..\\x.dll",
         {ScriptAction::Outside, "..\\..\\x.dll", std::nullopt},
         true,
         "  skipped: a name on it reaches outside its folder, so nothing is read, copied or made "
         "for it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkippedLineText(c.line, c.step, c.wow64), c.text) << c.line;
}

TEST(InstallationReport, RegistryValuesShowTheirDataAndType) {
    // The type of the data picks the form: a uint32_t is written bare with (DWORD) after it, a
    // string in quotes. An empty value name, as in the second check, reads as (default).
    EXPECT_EQ(RegistryLine({kProductUninstallKey, "NoModify", uint32_t{1}}, true, "", 0),
              "Registry HKEY_LOCAL_MACHINE\\" + std::string(kProductUninstallKey) +
                  " \"NoModify\" = 1 (DWORD): written");
    EXPECT_EQ(RegistryLine({kProductAppPathKey, "", std::string("C:\\Q\\Qshot6.exe")}, false,
                           "Access denied.", 5),
              "Registry HKEY_LOCAL_MACHINE\\" + std::string(kProductAppPathKey) +
                  " (default) = \"C:\\Q\\Qshot6.exe\": failed: Access denied. (error 5)");
}

TEST(RemovalReport, StepsReadAsTheyEndedAndDecideTheStatus) {
    struct Case {
        RemovalOutcome outcome;
        const char* reason;
        const char* line;
    };
    // The same result reads differently by item. kRemoved is "deleted" for a file but "given back"
    // for a file type, and kKept explains a folder by its contents but a registry key by the need
    // to run the removal again. The code 145 of the kept folder does not appear in its line.
    const Case cases[] = {
        {{RemovalItem::kFile, RemovalResult::kRemoved, "C:\\Q\\a.dll", 0},
         "",
         "File C:\\Q\\a.dll: deleted"},
        {{RemovalItem::kFolder, RemovalResult::kKept, "C:\\Q\\help", 145},
         "",
         "Folder C:\\Q\\help: kept: it still holds something, or is a link"},
        {{RemovalItem::kFile, RemovalResult::kAtRestart, "C:\\Q\\a.dll", 5},
         "Access denied.",
         "File C:\\Q\\a.dll: in use: it goes at the next restart of Windows: Access denied. "
         "(error 5)"},
        {{RemovalItem::kShortcut, RemovalResult::kLeft, "C:\\P\\Q.lnk", 5},
         "Access denied.",
         "Shortcut C:\\P\\Q.lnk: left: Access denied. (error 5)"},
        {{RemovalItem::kFileType, RemovalResult::kRemoved, ".png", 0},
         "",
         "File type .png: given back to its earlier program"},
        {{RemovalItem::kRegistryKey, RemovalResult::kKept, "HKEY_LOCAL_MACHINE\\U\\Quillshot 6", 0},
         "",
         "Registry key HKEY_LOCAL_MACHINE\\U\\Quillshot 6: kept, since something above is left: "
         "the "
         "removal can be run again from it"},
    };
    for (const Case& c : cases) EXPECT_EQ(RemovalLine(c.outcome, c.reason), c.line);

    struct Tally {
        std::vector<RemovalResult> results;
        int status;
    };
    // The worst result decides, whatever else was counted: one kLeft gives 1603 even beside a
    // kAtRestart, which alone would give 3010. Items that are kept or were not there leave the
    // status at 0.
    const Tally tallies[] = {
        {{RemovalResult::kRemoved, RemovalResult::kNotThere}, 0},
        // A folder that holds what no log lists is the user's, and stays.
        {{RemovalResult::kRemoved, RemovalResult::kKept}, 0},
        {{RemovalResult::kRemoved, RemovalResult::kAtRestart}, 3010},
        {{RemovalResult::kAtRestart, RemovalResult::kLeft}, 1603},
    };
    for (const Tally& t : tallies) {
        // A new tally for each case, since results add up in it and an earlier kLeft would
        // otherwise decide the later statuses.
        RemovalTally tally;
        for (RemovalResult result : t.results) tally.Count({RemovalItem::kFile, result, "x", 0});
        EXPECT_EQ(tally.ExitStatus(), t.status);
    }
}

}  // namespace
}  // namespace qs
