/*
 * Checks how the setup options are read from the command line. The arguments are looked at one
 * after another, and -instdir also takes the one behind it as the folder without using it up.
 * Whatever is not a known switch is passed over.
 */
#include "setup/core/setup_switches.h"

#include <gtest/gtest.h>

#include "code_pages.h"

namespace qs {
namespace {

// Puts the program name first, as on a real command line, so the rows hold the true arguments
// only.
SetupSwitches Read(std::vector<std::string> args) {
    args.insert(args.begin(), "setup.exe");
    return ReadSetupSwitches(args, test::SingleByte());
}

// One separator at the end is cut, whatever is left: "C:\" becomes "C:" and "C:\Q\\" keeps one.
// The last -instdir with an argument behind it wins, even if that argument is empty. In "-instdir
// -instdir C:\Q" the first takes the second as its folder, then the second is read in its turn and
// puts C:\Q there instead.
TEST(ReadSetupSwitches, InstallFolder) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string expected;
    };
    const Case cases[] = {
        {"a folder", {"-instdir", "C:\\Q"}, "C:\\Q"},
        {"one trailing backslash goes", {"-instdir", "C:\\Q\\"}, "C:\\Q"},
        {"only one", {"-instdir", "C:\\Q\\\\"}, "C:\\Q\\"},
        {"a slash goes too", {"-instdir", "D:/Tools/"}, "D:/Tools"},
        {"a drive root becomes the drive", {"-instdir", "C:\\"}, "C:"},
        {"a root without drive becomes nothing", {"-instdir", "\\"}, ""},
        {"a folder that is not there yet is taken: setup makes it",
         {"-instdir", "D:\\Apps\\Quillshot"},
         "D:\\Apps\\Quillshot"},
        {"capitals are not the switch", {"-INSTDIR", "C:\\Q"}, ""},
        {"nor is a mixed case", {"-InstDir", "C:\\Q"}, ""},
        {"last argument: ignored", {"-instdir"}, ""},
        {"a later one wins", {"-instdir", "C:\\Missing", "-instdir", "C:\\Q"}, "C:\\Q"},
        {"a later empty one leaves the default", {"-instdir", "C:\\Q", "-instdir", ""}, ""},
        {"a later one at the end counts for nothing", {"-instdir", "C:\\Q", "-instdir"}, "C:\\Q"},
        {"the next -instdir is the folder first", {"-instdir", "-instdir", "C:\\Q"}, "C:\\Q"},
        {"no switch", {"C:\\Q"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.args).installFolder, c.expected);
    }
}

// The flags match in any case, while -instdir must be in small letters. They match as whole words,
// so "-runafter2" sets nothing. After "-instdir -runafter" the second argument is both the folder
// and a flag.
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
        {"-s belongs to start-up", {"-s"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupSwitches read = Read(c.args);
        // Comparing field by field makes a failure name the switch that went wrong. Fields a row
        // leaves out must have their defaults.
        EXPECT_EQ(read.installFolder, c.expected.installFolder);
        EXPECT_EQ(read.runAfter, c.expected.runAfter);
        EXPECT_EQ(read.allUsers, c.expected.allUsers);
        EXPECT_EQ(read.autoStart, c.expected.autoStart);
        EXPECT_EQ(read.noDesktopIcon, c.expected.noDesktopIcon);
    }
}

}  // namespace
}  // namespace qs
