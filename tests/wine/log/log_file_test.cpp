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

}  // namespace
}  // namespace qs::test
