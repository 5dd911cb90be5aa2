#include "setup/core/setup_switches.h"

#include <gtest/gtest.h>

#include "code_pages.h"

#include <set>

namespace qs {
namespace {

// Names that exist in these cases; everything else does not.
const std::set<std::string> kExisting = {"C:\\Q",     "C:\\Q\\",      "C:\\", "D:/Tools/",
                                         "C:\\Q\\\\", "C:\\file.txt", "\\",   "-runafter"};

SetupSwitches Read(std::vector<std::string> args) {
    args.insert(args.begin(), "setup.exe");
    return ReadSetupSwitches(
        args, [](const std::string& name) { return kExisting.count(name) > 0; },
        test::SingleByte());
}

TEST(ReadSetupSwitches, InstallFolder) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string expected;
    };
    const Case cases[] = {
        {"an existing folder", {"-instdir", "C:\\Q"}, "C:\\Q"},
        {"one trailing backslash goes", {"-instdir", "C:\\Q\\"}, "C:\\Q"},
        {"only one", {"-instdir", "C:\\Q\\\\"}, "C:\\Q\\"},
        {"a slash goes too", {"-instdir", "D:/Tools/"}, "D:/Tools"},
        {"a drive root becomes the drive", {"-instdir", "C:\\"}, "C:"},
        {"a root without drive becomes nothing", {"-instdir", "\\"}, ""},
        {"a file counts as existing", {"-instdir", "C:\\file.txt"}, "C:\\file.txt"},
        {"a missing folder is ignored", {"-instdir", "C:\\Missing"}, ""},
        {"capitals are not the switch", {"-INSTDIR", "C:\\Q"}, ""},
        {"nor is a mixed case", {"-InstDir", "C:\\Q"}, ""},
        {"last argument: ignored", {"-instdir"}, ""},
        {"a later usable one wins", {"-instdir", "C:\\Missing", "-instdir", "C:\\Q"}, "C:\\Q"},
        {"a later unusable one cancels", {"-instdir", "C:\\Q", "-instdir", "C:\\Missing"}, ""},
        {"a later one at the end counts for nothing", {"-instdir", "C:\\Q", "-instdir"}, "C:\\Q"},
        {"an empty name does not exist", {"-instdir", ""}, ""},
        {"the next -instdir is the folder first", {"-instdir", "-instdir", "C:\\Q"}, "C:\\Q"},
        {"no switch", {"C:\\Q"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.args).installFolder, c.expected);
    }
}

TEST(ReadSetupSwitches, FlagsIgnoreCaseAndTheFolderIsLookedAtInItsTurn) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        SetupSwitches expected;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"each switch",
         {"-runafter", "-allusers", "-autostart", "-nodeskico"},
         {.runAfter = true, .allUsers = true, .autoStart = true, .noDesktopIcon = true}},
        {"any case", {"-RunAfter", "-ALLUSERS"}, {.runAfter = true, .allUsers = true}},
        {"any case", {"-AutoStart", "-NODESKICO"}, {.autoStart = true, .noDesktopIcon = true}},
        {"slashes are not switches", {"/runafter", "/allusers"}, {}},
        {"no partial match", {"-runafter2", "-alluser", "runafter"}, {}},
        {"a switch after -instdir is the folder and a switch",
         {"-instdir", "-runafter"},
         {.installFolder = "-runafter", .runAfter = true}},
        {"a switch after -instdir that does not exist is a switch only",
         {"-instdir", "-autostart"},
         {.autoStart = true}},
        {"-s belongs to start-up", {"-s"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupSwitches read = Read(c.args);
        EXPECT_EQ(read.installFolder, c.expected.installFolder);
        EXPECT_EQ(read.runAfter, c.expected.runAfter);
        EXPECT_EQ(read.allUsers, c.expected.allUsers);
        EXPECT_EQ(read.autoStart, c.expected.autoStart);
        EXPECT_EQ(read.noDesktopIcon, c.expected.noDesktopIcon);
    }
}

TEST(ReadSetupSwitches, AsksAboutTheNameAsGivenBeforeTrimmingIt) {
    std::vector<std::string> asked;
    Arguments args = {"setup.exe", "-instdir", "C:\\Q\\", "-instdir", "D:\\R"};
    ReadSetupSwitches(
        args,
        [&](const std::string& name) {
            asked.push_back(name);
            return true;
        },
        test::SingleByte());
    EXPECT_EQ(asked, (std::vector<std::string>{"C:\\Q\\", "D:\\R"}));
}

}  // namespace
}  // namespace qs
