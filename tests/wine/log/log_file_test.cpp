// Reading scripts and logs from real files, and appending to the log.
#include "log/win32/log_file.h"

#include <gtest/gtest.h>

#include "support/wine_test.h"

namespace qs::test {
namespace {

std::vector<std::string> AllLines(LogFileReader& reader) {
    std::vector<std::string> lines;
    while (auto line = reader.Next()) lines.push_back(*line);
    return lines;
}

TEST(LogFileReader, ReadsLinesAndRewindsForASecondPass) {
    ScratchFolder scratch;
    std::string path = scratch / "QshUnInst.log";
    WriteFile(path, "File Copy: a.dll\r\nMake Dir: help\n" + std::string(600, 'x'));
    LogFileReader reader(path);
    ASSERT_TRUE(reader.IsOpen());
    std::vector<std::string> expected = {"File Copy: a.dll", "Make Dir: help",
                                         std::string(511, 'x'), std::string(89, 'x')};
    EXPECT_EQ(AllLines(reader), expected);
    reader.Rewind();
    EXPECT_EQ(AllLines(reader), expected);
}

TEST(LogFileReader, AMissingFileReadsAsEmpty) {
    ScratchFolder scratch;
    LogFileReader reader(scratch / "missing.log");
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.Next());
}

TEST(AppendLogLine, AppendsWithCrLfAndMakesTheFile) {
    ScratchFolder scratch;
    std::string path = scratch / "QshUnInst.log";
    WriteFile(path, "File Copy: a.dll");  // a script without a final line end
    AppendLogLine(path, "");
    AppendLogLine(path, "Made Dir: C:\\P\\Quillshot 6");
    EXPECT_EQ(ReadFile(path), "File Copy: a.dll\r\nMade Dir: C:\\P\\Quillshot 6\r\n");

    std::string fresh = scratch / "new.log";
    AppendLogLine(fresh, "Shell Link: C:\\P\\Q.lnk");
    EXPECT_EQ(ReadFile(fresh), "Shell Link: C:\\P\\Q.lnk\r\n");

    AppendLogLine(scratch / "no such folder\\x.log", "lost");  // silently lost
    EXPECT_FALSE(FileExists(scratch / "no such folder\\x.log"));
}

// A script copied with "copy /a" ends in a Ctrl-Z, where every reader stops:
// setup's own lines must come before it, or the uninstaller never sees them.
TEST(AppendLogLine, DropsCtrlZAtTheEndSoTheLinesAreRead) {
    struct Case {
        const char* what;
        std::string script;
        std::string log;
    };
    const std::string appended = "Made Dir: C:\\P\\Q\r\n";
    const Case cases[] = {
        {"after a line end", "File Copy: a.dll\r\n\x1A", "File Copy: a.dll\r\n\r\n" + appended},
        {"right after the text", "File Copy: a.dll\x1A", "File Copy: a.dll\r\n" + appended},
        {"padding longer than one read", "File Copy: a.dll\r\n" + std::string(1500, '\x1A'),
         "File Copy: a.dll\r\n\r\n" + appended},
        {"nothing else", "\x1A", "\r\n" + appended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        const std::string path = scratch / "QshUnInst.log";
        WriteFile(path, c.script);
        AppendLogLine(path, "");
        AppendLogLine(path, "Made Dir: C:\\P\\Q");
        EXPECT_EQ(ReadFile(path), c.log);
        LogFileReader reader(path);
        std::vector<std::string> lines = AllLines(reader);
        EXPECT_EQ(lines.empty() ? "" : lines.back(), "Made Dir: C:\\P\\Q");
    }
}

// Files that exist today are read in the code page they were written in, and a
// line marked as UTF-8 in UTF-8; a line this process's code page cannot spell
// arrives empty and says so. (This test program runs in the ANSI code page, as
// setup does on a Windows without the UTF-8 one.)
TEST(LogFileReader, ReadsEachLineInItsEncodingIntoTheProcesssCodePage) {
    if (GetACP() != 1252) GTEST_SKIP() << "written for code page 1252, not " << GetACP();
    ScratchFolder scratch;
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> lines;
        std::vector<bool> unreadable;
    };
    const Case cases[] = {
        {"a script of the code page",
         "File Copy: caf\xE9.htm\r\n",
         {"File Copy: caf\xE9.htm"},
         {false}},
        {"a marked line, and one the code page lacks",
         "File Copy: a.txt\r\n\xEF\xBB\xBF"
         "File Copy: caf\xC3\xA9.htm\r\n"
         "\xEF\xBB\xBFShell Link: C:\\users\\\xD0\x94\\a.lnk\r\n",
         {"File Copy: a.txt", "File Copy: caf\xE9.htm", ""},
         {false, false, true}},
        {"a UTF-8 script",
         "\xEF\xBB\xBF# UTF-8\r\nFile Copy: caf\xC3\xA9.htm\r\n",
         {"# UTF-8", "File Copy: caf\xE9.htm"},
         {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = scratch / "QshUnInst.log";
        WriteFile(path, c.file);
        LogFileReader reader(path);
        std::vector<std::string> lines;
        std::vector<bool> unreadable;
        while (auto line = reader.Next()) {
            lines.push_back(*line);
            unreadable.push_back(reader.LastLineUnreadable());
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(unreadable, c.unreadable);
    }
}

}  // namespace
}  // namespace qs::test
