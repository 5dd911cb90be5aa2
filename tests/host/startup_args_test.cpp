/*
 * Checks what a program start reads from its argument list and own path: the role it plays,
 * whether it is silent or quiet, where it logs, and the numbers handed from one process to
 * another. Index 0 of each list stands for the program itself, so "argument 1" in a case name is
 * the second element. The first four tests run tables of plain values through the functions, with
 * no process to start. The last one sends values through the writer and back through the reader,
 * then gives the reader broken lists.
 */
#include "base/core/startup_args.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// The path is separate from args[0], and most rows put "x" there, so that a role chosen by name
// can only come from ownPath.
struct RoleCase {
    const char* name;
    Arguments args;
    const char* ownPath;
    Role role;
};

// The rows fix an order: "-delself" as argument 1 with a path after it, then "-install" as
// argument 1, then "setup.exe" anywhere in the lower-cased path, and Uninstall when none applies.
// With {"x", "-delself"} the path is absent, so the name decides.
TEST(ChooseRole, FollowsArgumentsThenProgramPath) {
    const RoleCase cases[] = {
        {"setup by name", {"setup.exe"}, "C:\\pkg\\setup.exe", Role::Setup},
        {"name test is on the lower-cased path", {"x"}, "C:\\pkg\\MySetup.EXE", Role::Setup},
        {"setup.exe in a folder name", {"x"}, "C:\\Setup.exe files\\QshUnInst.exe", Role::Setup},
        {"any other name uninstalls", {"x"}, "C:\\Quillshot 6\\QshUnInst.exe", Role::Uninstall},
        {"-install in any case", {"x", "-INSTALL"}, "C:\\Q\\QshUnInst.exe", Role::Setup},
        {"-install counts as argument 1 only",
         {"x", "-s", "-install"},
         "C:\\Q\\QshUnInst.exe",
         Role::Uninstall},
        {"-delself with the uninstaller",
         {"x", "-delself", "C:\\Q\\QshUnInst.exe"},
         "C:\\T\\uni1.tmp",
         Role::TemporaryCopy},
        {"-delself wins over a setup name",
         {"x", "-delself", "C:\\Q\\u.exe"},
         "C:\\setup.exe",
         Role::TemporaryCopy},
        {"-delself alone falls back to the name",
         {"x", "-delself"},
         "C:\\pkg\\setup.exe",
         Role::Setup},
        {"-delself alone, uninstaller name",
         {"x", "-delself"},
         "C:\\Q\\QshUnInst.exe",
         Role::Uninstall},
        {"-delself is case-sensitive",
         {"x", "-DelSelf", "C:\\Q\\u.exe"},
         "C:\\Q\\QshUnInst.exe",
         Role::Uninstall},
        {"-delself only as argument 1",
         {"x", "-s", "-delself", "C:\\Q\\u.exe"},
         "C:\\Q\\QshUnInst.exe",
         Role::Uninstall},
    };
    for (const RoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseRole(c.args, c.ownPath), c.role);
    }
}

// Two separate answers, since neither implies the other: "-s" as argument 1 gives true and false,
// "/s" as argument 2 gives false and true.
struct SwitchCase {
    const char* name;
    Arguments args;
    bool silent;
    bool closesWithoutAsking;
};

TEST(StartupSwitches, SilentAndClosingReadTheirOwnPositions) {
    // "-silent" and "-sx" both begin with "-s", so a comparison by prefix would fail that row; a
    // search that began at index 0 would fail the last one.
    const SwitchCase cases[] = {
        {"no arguments", {"setup.exe"}, false, false},
        {"-s as argument 1 is silent but still asks", {"setup.exe", "-s"}, true, false},
        {"-install -s closes without asking", {"setup.exe", "-install", "-s"}, true, true},
        {"/s closes without asking but is not silent",
         {"setup.exe", "-install", "/s"},
         false,
         true},
        {"/s as argument 1 does nothing", {"setup.exe", "/s"}, false, false},
        {"case-insensitive", {"setup.exe", "-install", "-S"}, true, true},
        {"a longer switch does not match", {"setup.exe", "-silent", "-sx"}, false, false},
        {"program path is not an argument", {"-s"}, false, false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasSilentSwitch(c.args), c.silent);
        EXPECT_EQ(ClosesCopiesWithoutAsking(c.args), c.closesWithoutAsking);
    }
}

TEST(StartupSwitches, QuietByTheSwitchOrAStationNobodySees) {
    struct Case {
        const char* name;
        Arguments args;
        // Handed in by the caller, so both answers can be tested wherever the tests run. False is
        // enough for a quiet run without any switch.
        bool stationVisible;
        bool quiet;
    };
    const Case cases[] = {
        {"none", {"setup.exe"}, true, false},
        {"-quiet anywhere", {"setup.exe", "-install", "-s", "-quiet"}, true, true},
        {"any case, argument 1", {"setup.exe", "-QUIET"}, true, true},
        {"-s alone is not quiet", {"setup.exe", "-s"}, true, false},
        {"no partial match", {"setup.exe", "-quietly", "/quiet"}, true, false},
        {"a station nobody sees, whatever the switches", {"setup.exe"}, false, true},
        {"program path is not an argument", {"-quiet"}, true, false},
    };
    for (const Case& c : cases) EXPECT_EQ(RunsQuietly(c.args, c.stationVisible), c.quiet) << c.name;
}

TEST(StartupSwitches, TheLogFileIsTheArgumentAfterTheLastLog) {
    struct Case {
        const char* name;
        Arguments args;
        // Empty when no "-log" has an argument after it. In {"x", "-log", "a", "-log"} the last
        // switch has nothing to take, so "a" from the first pair stands.
        std::optional<std::string> file;
    };
    const Case cases[] = {
        {"none", {"setup.exe", "-s"}, std::nullopt},
        {"as given", {"setup.exe", "-s", "-log", "setup.log"}, "setup.log"},
        {"any case", {"setup.exe", "-LOG", "C:\\Logs\\q.log"}, "C:\\Logs\\q.log"},
        {"the last one wins", {"x", "-log", "a.log", "-log", "b.log"}, "b.log"},
        {"as the last argument: none", {"setup.exe", "-log"}, std::nullopt},
        {"an earlier one stays when the last has no file", {"x", "-log", "a", "-log"}, "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(LogFileArgument(c.args), c.file) << c.name;
}

TEST(HandOverArgument, ReadsBackWhatTheUninstallerWrites) {
    // The second value needs all 16 hexadecimal digits, so a reader that kept 32 bits would fail.
    // The other hand-over has a log of 0, which must read back as 0 and not count as malformed.
    for (const HandOver& handOver :
         {HandOver{0x1A4, 0xFFFFFFFFFFFFFFFEu, 0x2C}, HandOver{1, 2, 0}}) {
        Arguments args = {"uni1.tmp", "-delself", "C:\\Q\\QshUnInst.exe", "-s"};
        // Appended after "-s", so the reader has to find the hand-over behind other switches.
        for (const std::string& arg : HandOverArguments(handOver)) args.push_back(arg);
        std::optional<HandOver> read = HandOverArgument(args);
        // Must stop the test here, as the lines below dereference the result.
        ASSERT_TRUE(read);
        EXPECT_EQ(read->uninstaller, handOver.uninstaller);
        EXPECT_EQ(read->status, handOver.status);
        EXPECT_EQ(read->log, handOver.log);
    }

    // Each list breaks one rule: a number too few, a digit that is not hexadecimal, an empty
    // number, 17 digits where 64 bits hold 16, and the switch in capitals. One bad part refuses
    // the whole hand-over.
    const Arguments malformed[] = {
        {"x", "-delself", "u", "-handover", "1A4", "2C"},
        {"x", "-delself", "u", "-handover", "1A4", "zz", "0"},
        {"x", "-delself", "u", "-handover", "", "2C", "0"},
        {"x", "-delself", "u", "-handover", "1A4", "2C", "12345678901234567"},
        {"x", "-delself", "u", "-HANDOVER", "1A4", "2C", "0"},
    };
    for (const Arguments& bad : malformed) EXPECT_FALSE(HandOverArgument(bad)) << bad.back();
}

}  // namespace
}  // namespace qs
