// The uninstall log as setup writes it before the installation places
// anything, and as the installation leaves it, against real files.
#include "install/win32/uninstall_log_writer.h"

#include <gtest/gtest.h>

#include "base/win32/setup_globals.h"
#include "install/win32/file_placement.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

const char kHeading[] =
    "# Of the earlier installation, until this one is complete: what its log names and this "
    "script does not.\r\n";

class UninstallLogWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDirectoryA(Package().c_str(), nullptr);
        g_setup = SetupContext{};
    }

    std::string Package() const { return scratch / "package"; }
    std::string Install() const { return scratch / "install"; }
    std::string Script() const { return Package() + "\\QshUnInst.log"; }
    std::string Log() const { return Install() + "\\QshUnInst.log"; }

    ScratchFolder scratch;
};

TEST_F(UninstallLogWriterTest, TheLogWrittenAheadNamesTheScriptAndWhatOnlyTheEarlierLogNames) {
    struct Case {
        const char* what;
        std::string script;
        std::optional<std::string> earlier;  // the log there, if any
        std::string ahead;
    };
    const std::string group = "Made Dir: C:\\Programs\\Quillshot 6\r\n";
    const std::string link = "Shell Link: C:\\Programs\\Quillshot 6\\Quillshot 6.lnk\r\n";
    const Case cases[] = {
        {"a fresh installation, whose folder is not there yet",
         "File Copy: Qshot6.exe\r\nMake Dir: docs\r\n", std::nullopt,
         "File Copy: Qshot6.exe\r\nMake Dir: docs\r\n\r\n"},
        {"an upgrade: the earlier log's own files, group and shortcut",
         "File Copy: Qshot6.exe\r\nFile Del: notes.txt\r\n",
         "File Copy: Qshot6.exe\r\nFile Copy: notes.txt\r\n\r\n" + group + link,
         "File Copy: Qshot6.exe\r\nFile Del: notes.txt\r\n\r\n" + std::string(kHeading) +
             "File Copy: notes.txt\r\n" + group + link},
        {"an upgrade whose earlier log adds a folder: every folder once more, deepest first",
         "Make Dir: plugins\r\nFile Copy: plugins\\a.flt\r\n",
         "Make Dir: plugins\\old\r\nFile Copy: plugins\\old\\a.flt\r\n",
         "Make Dir: plugins\r\nFile Copy: plugins\\a.flt\r\n\r\n" + std::string(kHeading) +
             "Make Dir: plugins\\old\r\nFile Copy: plugins\\old\\a.flt\r\n"
             "Make Dir: plugins\\old\r\nMake Dir: plugins\r\n"},
        {"a script without its last line end, then a Ctrl-Z, which ends it for every reader",
         "File Copy: Qshot6.exe\x1A"
         "File Copy: unseen.dll\r\n",
         "File Copy: notes.txt\r\n",
         "File Copy: Qshot6.exe\r\n" + std::string(kHeading) + "File Copy: notes.txt\r\n"},
        {"a UTF-8 script takes the earlier log's lines in UTF-8",
         "\xEF\xBB\xBF"
         "File Copy: Qshot6.exe\r\n",
         "File Copy: caf\xE9.txt\r\n",
         "\xEF\xBB\xBF"
         "File Copy: Qshot6.exe\r\n\r\n" +
             std::string(kHeading) + "File Copy: caf\xC3\xA9.txt\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveTree(Install());
        if (c.earlier) {
            CreateDirectoryA(Install().c_str(), nullptr);
            WriteFile(Log(), *c.earlier);
        }
        WriteFile(Script(), c.script);
        FilePlacer placer(Package(), Install(), g_setup.failures);
        UninstallLogWriter log(Install(), Script(), g_setup.failures);
        ASSERT_TRUE(log.WriteAhead(placer));
        EXPECT_EQ(ReadFile(Log()), c.ahead);
        EXPECT_TRUE(g_setup.failures.Empty());
    }
}

// Once the installation has run to its end, the log is the script and what
// setup made, as it always was: the earlier log's lines and a shortcut that
// was not saved are gone.
TEST_F(UninstallLogWriterTest, TheLogAtTheEndIsTheScriptAndWhatSetupMade) {
    CreateDirectoryA(Install().c_str(), nullptr);
    WriteFile(Log(), "File Copy: notes.txt\r\n");
    WriteFile(Script(), "File Copy: Qshot6.exe");
    FilePlacer placer(Package(), Install(), g_setup.failures);
    UninstallLogWriter log(Install(), Script(), g_setup.failures);
    ASSERT_TRUE(log.WriteAhead(placer));
    ASSERT_TRUE(log.AddProgramGroup("C:\\Programs\\Quillshot 6"));
    ASSERT_TRUE(log.AddShortcut("C:\\Programs\\Quillshot 6\\Quillshot 6.lnk"));
    log.ShortcutSaved("C:\\Programs\\Quillshot 6\\Quillshot 6.lnk");
    ASSERT_TRUE(log.AddShortcut("C:\\Programs\\Quillshot 6\\Not saved.lnk"));
    EXPECT_EQ(ReadFile(Log()), "File Copy: Qshot6.exe\r\n" + std::string(kHeading) +
                                   "File Copy: notes.txt\r\n"
                                   "Made Dir: C:\\Programs\\Quillshot 6\r\n"
                                   "Shell Link: C:\\Programs\\Quillshot 6\\Quillshot 6.lnk\r\n"
                                   "Shell Link: C:\\Programs\\Quillshot 6\\Not saved.lnk\r\n");

    ASSERT_TRUE(log.Finish(placer));
    EXPECT_EQ(ReadFile(Log()),
              "File Copy: Qshot6.exe\r\n"
              "Made Dir: C:\\Programs\\Quillshot 6\r\n"
              "Shell Link: C:\\Programs\\Quillshot 6\\Quillshot 6.lnk\r\n");
    EXPECT_TRUE(g_setup.failures.Empty());
}

// A log that cannot be written whole leaves the earlier one as it was, and
// says so: the installation then places nothing.
TEST_F(UninstallLogWriterTest, ALogThatCannotBeWrittenLeavesTheEarlierOne) {
    CreateDirectoryA(Install().c_str(), nullptr);
    WriteFile(Log(), "File Copy: notes.txt\r\n");
    FilePlacer placer(Package(), Install(), g_setup.failures);
    UninstallLogWriter log(Install(), Script(), g_setup.failures);  // no script there
    EXPECT_FALSE(log.WriteAhead(placer));
    EXPECT_FALSE(log.WrittenAhead());
    EXPECT_EQ(ReadFile(Log()), "File Copy: notes.txt\r\n");
    EXPECT_EQ(g_setup.failures.FirstPath(), Log());
    EXPECT_FALSE(FileExists(Install() + "\\QshStage.tmp\\copy.tmp"));
}

}  // namespace
}  // namespace qs::test
