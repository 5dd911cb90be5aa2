// One installation from start to end, in a registry sandbox, from a small
// package in a scratch folder into another.
#include "install/win32/install_product.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/win32/effects.h"
#include "base/win32/registry.h"
#include "base/win32/setup_globals.h"
#include "support/registry_sandbox.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

// SetUp writes the Programs, Desktop and Startup values under this key in HKEY_CURRENT_USER, so
// the shortcuts of a run land below the scratch folder "user".
const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kProductKey[] = "SOFTWARE\\Brackenfold\\Quillshot 6";
const char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Qshot6.exe";
const char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillshot 6";

// The package carries this text as its own QshUnInst.log. The first test expects it back unchanged
// at the head of the installed log, so the line ends and the note after the bar count too. The
// File Del: line has something to act on only in the tests that put a QsOld.dll in place.
const char kScript[] =
    "File Copy: Qshot6.exe\r\n"
    "File Copy: setup.exe > QshUnInst.exe\r\n"
    "File Copy: readme.txt\r\n"
    "Make Dir: help\r\n"
    "File Copy: help\\*.htm\r\n"
    "File Del: QsOld.dll | gone in 6.30\r\n";

class InstallProductTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A parent has to come before its children, since CreateDirectoryA makes one level at a
        // time. The install folder is left out on purpose: a run has to make it.
        for (const char* folder : {"package", "package\\help", "Program Files", "user",
                                   "user\\Programs", "user\\Desktop", "user\\Startup"}) {
            CreateDirectoryA((scratch / folder).c_str(), nullptr);
        }
        for (const char* name : {"Programs", "Desktop", "Startup"}) {
            SetRegString(HKEY_CURRENT_USER, kShellFolders, name, User(name));
        }
        WriteFile(Package("QshUnInst.log"), kScript);
        CopyFileA(StandInPath().c_str(), Package("Qshot6.exe").c_str(), FALSE);
        // Each of these files holds its own name as its content, so a test can tell from the
        // content which source a placed file came from, even after a rename: QshUnInst.exe reads
        // "setup.exe".
        for (const char* name :
             {"setup.exe", "readme.txt", "help\\index.htm", "help\\editing.htm"}) {
            WriteFile(Package(name), name);
        }
        // g_setup is global and outlives a test, so it is replaced as a whole first. Failures, a
        // changed group or a cleared flag from an earlier test would otherwise leak into this one.
        g_setup = SetupContext{};
        g_setup.sourceFolder = scratch / "package";
        g_setup.installFolder = scratch / "Program Files\\Quillshot 6";
        g_setup.freshInstall = true;
        g_setup.programGroup = "Quillshot 6";
        // Registered as DisplayVersion "6.30.02": the third number is padded to two digits and the
        // fourth does not appear.
        g_setup.productVersion = {6, 30, 2, 0};
    }

    // A message box fails the test but is still answered with IDOK, so the run goes on to its end
    // instead of waiting for a user.
    const EffectsForTesting effects{{.messageBox = [](const MessageBoxRequest& request) {
        ADD_FAILURE() << "unexpected message: " << request.text;
        return IDOK;
    }}};

    std::string Package(const std::string& name) const { return scratch / ("package\\" + name); }
    // The folder is read from g_setup at each call, so the result is meaningful only once SetUp
    // has filled it in.
    std::string Installed(const std::string& name) const {
        return g_setup.installFolder + "\\" + name;
    }
    std::string User(const std::string& name) const { return scratch / ("user\\" + name); }
    std::string Log() const { return ReadFile(Installed("QshUnInst.log")); }

    ScratchFolder scratch;
    RegistrySandbox sandbox;
};

TEST_F(InstallProductTest, FreshInstallationPlacesFilesStartsTheLogAndRegisters) {
    EXPECT_EQ(InstallProduct(), 0);

    for (const char* name :
         {"Qshot6.exe", "QshUnInst.exe", "readme.txt", "help\\index.htm", "help\\editing.htm"}) {
        EXPECT_TRUE(FileExists(Installed(name))) << name;
    }
    std::string group = User("Programs\\Quillshot 6");
    // The log is compared as a whole: the script, an empty line, then what setup made itself, with
    // the group's folder ahead of the links inside it. No Startup line is expected, because the
    // default choices ask for a desktop shortcut only.
    EXPECT_EQ(Log(), std::string(kScript) + "\r\n" + "Made Dir: " + group + "\r\n" +
                         "Shell Link: " + group + "\\Quillshot 6.lnk\r\n" + "Shell Link: " + group +
                         "\\Quillshot 6 Help.lnk\r\n" + "Shell Link: " + group +
                         "\\Read about Quillshot 6.lnk\r\n" + "Shell Link: " + group +
                         "\\Uninstall Quillshot 6.lnk\r\n" +
                         "Shell Link: " + User("Desktop\\Quillshot 6.lnk") + "\r\n");

    struct Value {
        const char* key;
        const char* name;
        std::string data;
    };
    const Value values[] = {
        {kProductKey, "AllUsers", "A"},
        {kProductKey, "Path", g_setup.installFolder},
        {kAppPaths, "", Installed("Qshot6.exe")},
        {kUninstall, "Contact", "Support"},
        {kUninstall, "DisplayName", "Quillshot 6"},
        {kUninstall, "DisplayVersion", "6.30.02"},
        {kUninstall, "Publisher", "Brackenfold Technology LLC"},
        {kUninstall, "UninstallString", "\"" + Installed("QshUnInst.exe") + "\""},
        {kUninstall, "URLInfoAbout", "https://www.brackenfold.com"},
    };
    for (const Value& v : values) {
        EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, v.key, v.name), v.data)
            << v.key << " " << v.name;
    }
}

TEST_F(InstallProductTest, RunningAgainWithTheSameChoicesChangesNothing) {
    (void)InstallProduct();
    // Comparing the whole text also catches lines that were reordered or added a second time, not
    // just missing ones.
    std::string log = Log();
    std::string path = *GetRegString(HKEY_LOCAL_MACHINE, kProductKey, "Path");

    g_setup.freshInstall = false;  // the second setup finds the first installation
    (void)InstallProduct();

    EXPECT_EQ(Log(), log) << "each shortcut and folder is listed once";
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kProductKey, "Path"), path);
    EXPECT_TRUE(FileExists(User("Programs\\Quillshot 6\\Uninstall Quillshot 6.lnk")));
    EXPECT_TRUE(FileExists(User("Desktop\\Quillshot 6.lnk")));
}

TEST_F(InstallProductTest, AnUpgradeRemovesWhatTheEarlierLogsRecordedAndWhatTheScriptDrops) {
    // An earlier version, with its log under the old name and another group.
    std::string oldGroup = User("Programs\\Quillshot 5");
    CreateDirectoryA(g_setup.installFolder.c_str(), nullptr);
    CreateDirectoryA(oldGroup.c_str(), nullptr);
    WriteFile(oldGroup + "\\Quillshot 5.lnk", "x");
    WriteFile(Installed("QsOld.dll"), "x");
    // The old log names the folder and the link inside it. The new group has another name, so the
    // old one disappears only if these lines are read and acted on.
    WriteFile(Installed("install.log"),
              "File Copy: QsOld.dll\r\n"
              "Made Dir: " +
                  oldGroup +
                  "\r\n"
                  "Shell Link: " +
                  oldGroup + "\\Quillshot 5.lnk\r\n");
    g_setup.freshInstall = false;

    (void)InstallProduct();

    // FileExists is also true for a folder, as the next test relies on, so false here means the
    // group's folder itself is gone.
    EXPECT_FALSE(FileExists(oldGroup));
    EXPECT_FALSE(FileExists(Installed("QsOld.dll"))) << "the script's File Del: line";
    EXPECT_TRUE(FileExists(Installed("install.log"))) << "nothing removes the old log itself";
    EXPECT_TRUE(FileExists(User("Programs\\Quillshot 6\\Quillshot 6.lnk")));
}

// The counterpart of the upgrade test: freshInstall stays true from SetUp. The recorded group is
// left empty, so nothing in it would have kept it from being removed had the log been read.
TEST_F(InstallProductTest, AFreshInstallationReadsNoEarlierLogAndDeletesNothing) {
    std::string oldGroup = User("Programs\\Quillshot 5");
    CreateDirectoryA(g_setup.installFolder.c_str(), nullptr);
    CreateDirectoryA(oldGroup.c_str(), nullptr);
    WriteFile(Installed("QsOld.dll"), "x");
    WriteFile(Installed("install.log"), "Made Dir: " + oldGroup + "\r\n");
    (void)InstallProduct();
    EXPECT_TRUE(FileExists(oldGroup));
    EXPECT_TRUE(FileExists(Installed("QsOld.dll")));
}

TEST_F(InstallProductTest, ARenamedGroupLeavesOnlyTheNewOne) {
    (void)InstallProduct();
    g_setup.freshInstall = false;
    // The slash separates levels: the shortcuts are expected in Programs\Graphics\Quillshot, not
    // in a folder with a slash in its name.
    g_setup.programGroup = "Graphics/Quillshot";
    (void)InstallProduct();
    EXPECT_FALSE(FileExists(User("Programs\\Quillshot 6")));
    EXPECT_TRUE(FileExists(User("Programs\\Graphics\\Quillshot\\Quillshot 6.lnk")));
    // The new log must not carry over the lines of the old group, or a later removal would look
    // for folders and links that no longer exist.
    EXPECT_EQ(Log().find("Programs\\Quillshot 6"), std::string::npos);
}

TEST_F(InstallProductTest, AllUsersWithoutTheirFoldersIsRecordedAsCurrentUser) {
    // SetUp fills in only the current user's shell folders, so the common ones are missing. The
    // flag has to be cleared before the product key is written, since "A" is also what an
    // installation for the current user records in the first test.
    g_setup.allUsers = true;
    (void)InstallProduct();
    EXPECT_FALSE(g_setup.allUsers);
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kProductKey, "AllUsers"), "A");
}

TEST_F(InstallProductTest, SettingsBesideASelfExtractingPackageAreCarriedOver) {
    CreateDirectoryA((scratch / "downloads").c_str(), nullptr);
    WriteFile(scratch / "downloads\\Qshot6.reg", "settings");
    {
        // The variable names the package's full path, and the settings are looked for in that
        // folder. The package itself need not exist. The inner block ends the variable's life
        // before the second run.
        ScopedEnvironment sfx("sfxname", scratch / "downloads\\Quillshot6Setup.exe");
        (void)InstallProduct();
    }
    EXPECT_EQ(ReadFile(Installed("Qshot6.reg")), "settings");
    EXPECT_FALSE(FileExists(Installed("Qshot6.ini")));

    // Without this the copy from the first run would still be there, and the last check could not
    // tell whether the second run had made one.
    DeleteFileA(Installed("Qshot6.reg").c_str());
    (void)InstallProduct();  // no sfxname: nothing carried over
    EXPECT_FALSE(FileExists(Installed("Qshot6.reg")));
}

// An installation that the uninstaller could not remove, because the
// uninstaller is missing from its folder, gets its product key (by which the
// next setup finds it) but no entry in Add/Remove Programs. One whose log
// cannot be written before anything is placed places nothing at all. The next
// run, with the cause gone, completes and registers it.
TEST_F(InstallProductTest, WithoutUninstallerOrWholeLogNoUninstallEntryUntilANextRunCompletesIt) {
    struct Case {
        const char* what;
        std::function<ChildProcess()> obstruct;  // what stands in the way, until it ends
        std::string firstFailure;
        DWORD error;
        // Whether the rest is placed: nothing is when the log cannot name it
        // first.
        bool restPlaced;
    };
    // The lambdas run inside the loop, after the clean-up there. A folder made any earlier would
    // be removed again with the install folder.
    const Case cases[] = {
        {"the uninstaller's source is held",
         [&] {
             return StartHelper({"--hold", Package("setup.exe")});
         },
         Package("setup.exe"), ERROR_SHARING_VIOLATION, true},
        {"a folder stands in the log's place",
         [&] {
             // This obstacle is the folder itself, not a process, so the returned ChildProcess is
             // empty and the folder stays until the loop removes it.
             CreateDirectoryA(g_setup.installFolder.c_str(), nullptr);
             CreateDirectoryA(Installed("QshUnInst.log").c_str(), nullptr);
             return ChildProcess();
         },
         Installed("QshUnInst.log"), ERROR_ALREADY_EXISTS, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without files or keys of the one before it. Otherwise the checks that
        // the uninstall entry and the product key are absent would meet what the previous case's
        // completed run registered.
        RemoveTree(g_setup.installFolder);
        DeleteRegKey(HKEY_LOCAL_MACHINE, kUninstall);
        DeleteRegKey(HKEY_LOCAL_MACHINE, kProductKey);
        g_setup.freshInstall = true;
        {
            ChildProcess obstacle = c.obstruct();
            // The result is 0 only for a complete installation. The exact count is left open, and
            // the first failure is checked by path and error instead.
            EXPECT_GE(InstallProduct(), 1);
        }
        EXPECT_EQ(g_setup.failures.FirstPath(), c.firstFailure);
        EXPECT_EQ(g_setup.failures.FirstError(), c.error);
        EXPECT_EQ(FileExists(Installed("Qshot6.exe")), c.restPlaced);
        if (c.restPlaced) {
            EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kProductKey, "Path"), g_setup.installFolder);
            EXPECT_TRUE(GetRegString(HKEY_LOCAL_MACHINE, kAppPaths, ""));
        } else {
            EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kProductKey));
        }
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstall));

        // In the second case this clears the empty folder out of the log's way. In the first the
        // name belongs to a file, which RemoveDirectoryA refuses, so the log survives for the next
        // run.
        RemoveDirectoryA(Installed("QshUnInst.log").c_str());
        g_setup.freshInstall = !c.restPlaced;  // found by its product key, if it has one
        EXPECT_EQ(InstallProduct(), 0);
        // The test does not reset the failures of the obstructed run, so this holds only if
        // InstallProduct starts its record anew.
        EXPECT_TRUE(g_setup.failures.Empty());
        EXPECT_EQ(ReadFile(Installed("QshUnInst.exe")), "setup.exe");
        EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString"),
                  "\"" + Installed("QshUnInst.exe") + "\"");
    }
}

}  // namespace
}  // namespace qs::test
