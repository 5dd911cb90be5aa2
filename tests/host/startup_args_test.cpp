#include "base/core/startup_args.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

struct RoleCase {
    const char* name;
    Arguments args;
    const char* ownPath;
    Role role;
};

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

struct SwitchCase {
    const char* name;
    Arguments args;
    bool silent;
    bool closesWithoutAsking;
};

TEST(StartupSwitches, SilentAndClosingReadTheirOwnPositions) {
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

}  // namespace
}  // namespace qs
