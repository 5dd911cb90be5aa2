// The install driver in this process: a sandboxed registry, the package and an
// earlier installation in scratch folders, and the steps it hands over to, the
// questions it asks, the pages it opens and the program it starts seen through
// the program's test seams.
#include "setup/win32/install_driver.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "base/core/maker_site.h"
#include "base/win32/effects.h"
#include "base/win32/registry.h"
#include "base/win32/setup_globals.h"
#include "setup/win32/discovery.h"
#include "setup/win32/shell_launch.h"
#include "support/registry_sandbox.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

const char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// The same path serves under both roots: HKEY_CURRENT_USER for the user's own folders,
// HKEY_LOCAL_MACHINE for the common ones.
const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const std::string kSite = QS_MAKER_SITE;
const std::string kInstalledPage = kSite + "/qspro/installed.asp";
// Opened in place of kInstalledPage when the shortcut supplies a query, which is added to the end.
const std::string kScriptPage = kSite + "/qspro/InstScript.asp";

const char kSameVersion[] =
    "Quillshot ver. 6.30.02.00 is already installed on this machine.\n\nWould you like to run "
    "this setup again to select different options or repair the files?";
// The installed version comes first and the package's second. The space before the full stop
// belongs to the text compared.
const char kOlderVersion[] =
    "Quillshot v. 6.01.00.00 is already installed on this machine. You are trying to install an "
    "older version 6.00.09.00 .\n\nDo you still want to continue?";

// Works only for versions that have a folder among the fixtures; for another one the copy made
// from this path fails.
std::string StandIn(const std::string& version) {
    return BuildPath("fixtures/Qshot6-" + version + "/Qshot6.exe");
}

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string CurrentFolder() {
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    return folder;
}

// A case arranges the package, the registry and the fields below, calls Run, then reads g_setup
// and what the effects recorded. g_setup and the current folder belong to the whole process, so
// Reset and TearDown must put both back or one run would leak into the next.
class RunSetupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Kept because a completed run leaves the process in the installation's folder.
        savedFolder_ = CurrentFolder();
        // The folders earlier and freshFolder are left out on purpose: a test starts with nothing
        // installed and makes them itself or through a run.
        for (const std::string& folder : {programFiles, package, userPrograms, commonPrograms})
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        // Sends a fresh installation into the scratch folder and away from the real Program Files.
        SetRegString(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir", programFiles);
        SetRegString(HKEY_CURRENT_USER, kShellFolders, "Programs", userPrograms);
        // Startup lies inside Programs, as on a real system, so a shortcut in it also begins with
        // the Programs path and the driver has to tell the two apart.
        SetRegString(HKEY_CURRENT_USER, kShellFolders, "Startup", userPrograms + "\\Startup");
        SetRegString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs", commonPrograms);
        SetRegString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Startup",
                     commonPrograms + "\\Startup");
        MakePackage("6.30.2.0");

        // The functions capture this fixture and read its fields when they are called, so a test
        // may change answer or wizardFinishes after SetUp and still be heard.
        effects.emplace(Effects{
            .messageBox =
                [this](const MessageBoxRequest& box) {
                    boxes.push_back(box);
                    return answer;
                },
            .sourceFolder = [this] { return package; },
            .installProduct =
                [this] {
                    // The result stays 0 even when installFails is set. A failure reaches the
                    // driver through g_setup.failures, which Install fills.
                    ++installs;
                    Install();
                    return 0;
                },
            .runWizard =
                [this] {
                    ++wizards;
                    // The wizard does the installing itself, so a wizard run leaves installs at 0.
                    // A cancelled one installs nothing at all.
                    if (wizardFinishes) Install();
                    return wizardFinishes;
                },
            .openAddress =
                [this](const std::string& address, LaunchRoute) {
                    opened.push_back(address);
                    return true;
                },
            .startProgram =
                [this](const ProgramStart& start, LaunchRoute) {
                    started.push_back(start);
                    return true;
                },
        });
        // Comes last because it returns to savedFolder_, which has to be filled by then.
        Reset();
    }

    void TearDown() override {
        // Taken away while the fixture still exists, since the functions point into it.
        effects.reset();
        // Windows does not remove a folder that is a process's current one, so the process leaves
        // the scratch folder before that is destroyed after TearDown.
        SetCurrentDirectoryA(savedFolder_.c_str());
        g_setup = SetupContext{};
    }

    // A new process as far as the driver can tell; the files and the registry
    // stay as the case left them.
    void Reset(bool silent = false) {
        // Leaves the folder of the previous run, which a test may want to remove next. The field
        // homePage is not touched here: a test that sets it once before its loop relies on that.
        SetCurrentDirectoryA(savedFolder_.c_str());
        g_setup = SetupContext{};
        // Has to follow the new SetupContext, which would otherwise clear it. For the same reason
        // a test sets g_setup.quiet after calling Reset, not before.
        g_setup.silent = silent;
        boxes.clear();
        opened.clear();
        started.clear();
        installs = wizards = 0;
        installFails = false;
        installWaitsForRestart = false;
        answer = IDYES;
        wizardFinishes = true;
    }

    // The package: the product's executable at a version ("" for none) and the
    // install script.
    void MakePackage(const std::string& version, bool script = true) {
        std::string exe = package + "\\Qshot6.exe";
        // Deleted first, so that "" really leaves a package without the executable, even after an
        // earlier call put one there.
        DeleteFileA(exe.c_str());
        if (!version.empty()) {
            ASSERT_TRUE(CopyFileA(StandIn(version).c_str(), exe.c_str(), FALSE)) << version;
        }
        if (script)
            WriteFile(package + "\\QshUnInst.log",
                      "File Copy: Qshot6.exe\r\nFile Copy: setup.exe > QshUnInst.exe\r\n");
        else
            DeleteFileA((package + "\\QshUnInst.log").c_str());
    }

    // An installed product ("" for a folder without its executable), registered
    // as the installation's "Path".
    void InstallEarlier(const std::string& folder, const std::string& version) {
        // The result is ignored because the folder may be there from the case before.
        CreateDirectoryA(folder.c_str(), nullptr);
        std::string exe = folder + "\\Qshot6.exe";
        // Without this, a case that wants no installed version would find the executable of the
        // previous case.
        DeleteFileA(exe.c_str());
        if (!version.empty()) {
            ASSERT_TRUE(CopyFileA(StandIn(version).c_str(), exe.c_str(), FALSE));
        }
        // This registration is what makes a run count as one over an earlier installation, with
        // freshInstall false.
        SetRegString(HKEY_LOCAL_MACHINE, kProductKey, "Path", folder);
    }

    // What the install procedure leaves that the driver reads afterwards.
    void Install() {
        // The folder exists already in an upgrade, so failing to make it is no error here.
        CreateDirectoryA(g_setup.installFolder.c_str(), nullptr);
        if (homePage) WriteFile(g_setup.installFolder + "\\HomePage.url", *homePage);
        // One noted failure is enough to turn the exit status into 1603.
        if (installFails)
            g_setup.failures.Note(g_setup.installFolder + "\\QshUnInst.exe", ERROR_DISK_FULL);
        if (installWaitsForRestart) g_setup.restartNeeded = true;
    }

    // The exit status.
    int Run(std::vector<std::string> args = {}) {
        // The arguments begin with the program's name, as on a real command line, so the switches
        // start at index 1.
        args.insert(args.begin(), "setup.exe");
        return RunSetup(args);
    }

    // The order of these members matters: the paths below are built from scratch, and freshFolder
    // from programFiles, so each must follow what it uses. The sandbox and the scratch folder are
    // also the last to be destroyed.
    RegistrySandbox sandbox;
    ScratchFolder scratch;
    const std::string programFiles = scratch / "Program Files";
    const std::string freshFolder = programFiles + "\\Quillshot 6";
    const std::string package = scratch / "package";
    const std::string earlier = scratch / "Quillshot";
    const std::string userPrograms = scratch / "Ann Programs";
    const std::string commonPrograms = scratch / "All Programs";

    // When unset, Install writes no HomePage.url at all, which is different from writing one
    // without a query.
    std::optional<std::string> homePage;
    bool installFails = false;            // the install procedure notes a failure
    bool installWaitsForRestart = false;  // a new file waits for the restart
    int answer = IDYES;
    bool wizardFinishes = true;

    std::vector<MessageBoxRequest> boxes;
    std::optional<EffectsForTesting> effects;
    std::vector<std::string> opened;
    std::vector<ProgramStart> started;
    int installs = 0;
    int wizards = 0;

  private:
    std::string savedFolder_;
};

// No switch is given, so this also fixes the defaults: the desktop icon is on, while all users,
// autostart and running the product afterwards are off.
TEST_F(RunSetupTest, FreshInstallationGoesThroughTheWizardIntoProgramFiles) {
    Run();
    EXPECT_EQ(g_setup.installFolder, freshFolder);
    EXPECT_EQ(g_setup.sourceFolder, package);
    EXPECT_TRUE(g_setup.freshInstall);
    EXPECT_FALSE(g_setup.upgradeFromOlder);
    EXPECT_EQ(FormatVersion(g_setup.productVersion), "6.30.02.00");
    EXPECT_EQ(g_setup.programGroup, "Quillshot 6");
    EXPECT_FALSE(g_setup.allUsers);
    EXPECT_FALSE(g_setup.runAfter);
    EXPECT_FALSE(g_setup.autoStart);
    EXPECT_TRUE(g_setup.desktopIcon);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(installs, 0);
    EXPECT_EQ(CurrentFolder(), freshFolder);
    EXPECT_EQ(opened, std::vector<std::string>{kInstalledPage});
    EXPECT_TRUE(started.empty());
}

TEST_F(RunSetupTest, FreshInstallationOpensTheInstallPageWithTheShortcutsQuery) {
    struct Case {
        std::optional<std::string> homePage;
        std::string page;
    };
    // The query is what follows the address from its question mark to the end of the line:
    // "?src=cd&id=42" moves over to kScriptPage. Without a question mark, or with an https
    // address, the plain page opens. The last case needs no section heading and accepts another
    // host, but its quotes, space and # are escaped as %22, %20 and %23.
    const Case cases[] = {
        {std::nullopt, kInstalledPage},
        {"[InternetShortcut]\r\nURL=http://www.brackenfold.com/?src=cd&id=42\r\nIconIndex=0\r\n",
         kScriptPage + "?src=cd&id=42"},
        {"[InternetShortcut]\r\nURL=http://www.brackenfold.com/\r\n", kInstalledPage},
        {"[InternetShortcut]\r\nURL=https://www.brackenfold.com/?src=cd\r\n", kInstalledPage},
        // Whatever the file says, it stays the query of that one page.
        {"URL=http://x/?id=1\" --new-window \"file:///C:/x#frag\r\n",
         kScriptPage + "?id=1%22%20--new-window%20%22file:///C:/x%23frag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.homePage.value_or("no file"));
        Reset();
        homePage = c.homePage;
        // Takes the previous case's HomePage.url away with its folder. Reset has to run first,
        // because the process was still inside that folder.
        RemoveTree(freshFolder);
        Run();
        // Comparing the whole list also catches a second page.
        EXPECT_EQ(opened, std::vector<std::string>{c.page});
    }
}

TEST_F(RunSetupTest, CancelledWizardEndsSetupWithoutPageOrProduct) {
    wizardFinishes = false;
    const std::string before = CurrentFolder();
    EXPECT_EQ(Run({"-runafter"}), 1602) << "cancelled by the user, nothing changed";
    EXPECT_EQ(wizards, 1);
    // Shows that the switch was read before the wizard ran, so the empty list of started programs
    // comes from the cancelling and not from a missed switch.
    EXPECT_TRUE(g_setup.runAfter);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(started.empty());
    // The process moves into the installation's folder only once the wizard has finished.
    EXPECT_EQ(CurrentFolder(), before);
}

TEST_F(RunSetupTest, SilentFreshInstallationIsForAllUsersAndStartsTheProduct) {
    Reset(/*silent=*/true);
    Run({"-runafter"});
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(wizards, 0);
    // No -allusers was given: a silent fresh installation takes this scope by itself.
    EXPECT_TRUE(g_setup.allUsers);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(CurrentFolder(), freshFolder);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, freshFolder + "\\Qshot6.exe");
    // The path contains spaces, so the command line has to quote it or it would be split at
    // "Program".
    EXPECT_EQ(started[0].commandLine, "\"" + freshFolder + "\\Qshot6.exe\"");
    EXPECT_EQ(started[0].folder, freshFolder);

    // Nobody is there to use a product that a quiet run would start.
    Reset(/*silent=*/true);
    g_setup.quiet = true;
    EXPECT_EQ(Run({"-runafter"}), 0);
    // Reset put the counter back to 0, so this is the quiet run's own installation: quiet drops
    // the start of the product, not the installing.
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(started.empty());
}

// The exit status says whether everything was placed, silent or through the
// wizard, and whether a restart completes the installation. An incomplete
// installation opens no page and starts no product; one whose new file waits
// for the restart starts no product, a mix of old and new files until then.
TEST_F(RunSetupTest, TheExitStatusSaysWhetherTheInstallationIsCompleteNowOrAtTheRestart) {
    struct Case {
        const char* what;
        bool silent;
        bool fails;
        bool restart;
        int status;
        size_t productsStarted;
        size_t pagesOpened;
    };
    // A failure outweighs a restart: with both, the status is 1603 and no page opens. A restart
    // alone gives 3010 and holds back only the product, so the wizard still opens its page. The
    // silent cases open no page whatever the outcome.
    const Case cases[] = {
        {"silent", true, false, false, 0, 1, 0},
        {"silent, fails", true, true, false, 1603, 0, 0},
        {"wizard", false, false, false, 0, 1, 1},
        {"wizard, fails", false, true, false, 1603, 0, 0},
        // A new file waits for the restart: the product is not started, a mix
        // of old and new files until then.
        {"silent, restart", true, false, true, 3010, 0, 0},
        {"wizard, restart", false, false, true, 3010, 0, 1},
        {"wizard, fails, restart", false, true, true, 1603, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.silent);
        installFails = c.fails;
        installWaitsForRestart = c.restart;
        // Every case asks for the product to be run, so a count of 0 is due to the outcome alone.
        EXPECT_EQ(Run({"-runafter"}), c.status);
        EXPECT_EQ(started.size(), c.productsStarted);
        EXPECT_EQ(opened.size(), c.pagesOpened);
    }
}

TEST_F(RunSetupTest, EarlierInstallationByVersion) {
    // What setup goes on to do: the wizard, the silent installation, or nothing
    // (it ends where it started, and keeps the package's scope).
    enum class Then { kWizard, kInstall, kNothing };
    struct Case {
        const char* what;
        std::string installed;
        std::string product;
        bool silent;
        int answer;
        std::string question;  // empty: none
        Then then;
        bool upgrade;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {"newer", "6.1.0.0", "6.30.2.0", false, IDYES, "", Then::kWizard, true, {kInstalledPage}},
        {"same, Yes", "6.30.2.0", "6.30.2.0", false, IDYES, kSameVersion, Then::kWizard, false, {}},
        {"same, No", "6.30.2.0", "6.30.2.0", false, IDNO, kSameVersion, Then::kNothing, false, {}},
        {"older, Yes", "6.1.0.0", "6.0.9.0", false, IDYES, kOlderVersion, Then::kWizard, false, {}},
        {"older, No", "6.1.0.0", "6.0.9.0", false, IDNO, kOlderVersion, Then::kNothing, false, {}},
        {"older, closed",
         "6.1.0.0",
         "6.0.9.0",
         false,
         IDCANCEL,
         kOlderVersion,
         Then::kNothing,
         false,
         {}},
        {"silent over older", "6.1.0.0", "6.0.9.0", true, IDYES, "", Then::kInstall, true, {}},
        {"silent over the same", "6.30.2.0", "6.30.2.0", true, IDYES, "", Then::kInstall, true, {}},
        {"no installed executable",
         "",
         "6.0.9.0",
         false,
         IDYES,
         "",
         Then::kWizard,
         true,
         {kInstalledPage}},
    };
    // The shortcut's query is not used after an upgrade.
    homePage = "URL=http://www.brackenfold.com/?src=cd\r\n";
    // Set once, as Reset leaves the registry alone. "B" is the scope for all users, which each run
    // that goes on has to take over without a switch.
    SetRegString(HKEY_LOCAL_MACHINE, kProductKey, "AllUsers", "B");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.silent);
        answer = c.answer;
        InstallEarlier(earlier, c.installed);
        MakePackage(c.product);
        const std::string before = CurrentFolder();
        // Declining the question gives the same status as cancelling the wizard.
        EXPECT_EQ(Run({"-runafter"}), c.then == Then::kNothing ? 1602 : 0);

        EXPECT_EQ(g_setup.installFolder, earlier);
        EXPECT_FALSE(g_setup.freshInstall);
        EXPECT_EQ(g_setup.upgradeFromOlder, c.upgrade);
        if (c.question.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.question);
            EXPECT_EQ(boxes[0].caption, "Quillshot Setup");
            // The flags are signed constants and the recorded type is unsigned, hence the cast.
            EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        }
        EXPECT_EQ(wizards, c.then == Then::kWizard ? 1 : 0);
        EXPECT_EQ(installs, c.then == Then::kInstall ? 1 : 0);
        EXPECT_EQ(opened, c.pages);
        if (c.then == Then::kNothing) {
            // The package's scope (not for all users), nothing started, the
            // folder it started in.
            EXPECT_FALSE(g_setup.allUsers);
            EXPECT_TRUE(started.empty());
            EXPECT_EQ(CurrentFolder(), before);
        } else {
            // Silent or not, an earlier installation keeps its own scope, and
            // the product is started from it.
            EXPECT_TRUE(g_setup.allUsers);
            ASSERT_EQ(started.size(), 1u);
            EXPECT_EQ(started[0].program, earlier + "\\Qshot6.exe");
            EXPECT_EQ(CurrentFolder(), earlier);
        }
    }
}

TEST_F(RunSetupTest, ScopeOfAnEarlierInstallationReplacesTheSwitch) {
    struct Case {
        std::optional<std::string> value;
        bool allUsersSwitch;
        bool allUsers;
    };
    // Only the exact text "B" means all users; a small letter or a trailing space does not. A
    // missing value means the current user even when -allusers is given, because the earlier
    // installation decides.
    const Case cases[] = {
        {"B", false, true},           {"B", true, true},    {"A", true, false},
        {"b", false, false},          {"B ", false, false}, {std::nullopt, true, false},
        {std::nullopt, false, false},
    };
    InstallEarlier(earlier, "6.1.0.0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(none)") + (c.allUsersSwitch ? " -allusers" : ""));
        Reset();
        UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, kProductKey, KEY_SET_VALUE);
        // The value of the previous case survives Reset, so it is removed before each run. Where
        // none exists the call fails, which does no harm.
        RegDeleteValueA(key.Get(), "AllUsers");
        if (c.value) SetRegString(HKEY_LOCAL_MACHINE, kProductKey, "AllUsers", *c.value);
        Run(c.allUsersSwitch ? std::vector<std::string>{"-allusers"} : std::vector<std::string>{});
        EXPECT_EQ(g_setup.allUsers, c.allUsers);
    }
    // Without an earlier installation the switch counts.
    RemoveTree(earlier);
    // Takes the registered Path and AllUsers away together, so the next run is a fresh one.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brackenfold");
    Reset();
    Run({"-allusers"});
    EXPECT_TRUE(g_setup.freshInstall);
    EXPECT_TRUE(g_setup.allUsers);
}

TEST_F(RunSetupTest, SwitchesSetTheirFlags) {
    // These switches are matched whatever their case, an unknown one is passed over, and a slash
    // does not introduce a switch, so "/allusers" leaves the scope alone.
    Run({"-autostart", "-NODESKICO", "-RunAfter", "-unknown", "/allusers"});
    EXPECT_TRUE(g_setup.autoStart);
    EXPECT_FALSE(g_setup.desktopIcon);
    EXPECT_TRUE(g_setup.runAfter);
    EXPECT_FALSE(g_setup.allUsers);
    ASSERT_EQ(started.size(), 1u);
}

TEST_F(RunSetupTest, InstallFolderSwitch) {
    const std::string target = scratch / "Target";
    // Neither Apps nor the folder in it exists at this point.
    const std::string missing = scratch / "Apps\\Quillshot";
    CreateDirectoryA(target.c_str(), nullptr);
    // Worked out from the folder in which SetUp found the process. Reset returns there before each
    // run, so the driver resolves "Relative" against the same place.
    const std::string relative = CurrentFolder() + "\\Relative";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string folder;
    };
    // Unlike the other switches, -instdir is matched by case. As the last argument it has no
    // folder to take and is ignored, which leaves the one in Program Files. Just one trailing
    // backslash is cut, with no exception for a drive root: "C:\" becomes "C:".
    const Case cases[] = {
        {"an existing folder", {"-instdir", target}, target},
        {"one trailing backslash goes", {"-instdir", target + "\\"}, target},
        // Rather than an installation elsewhere that reports success.
        {"a missing folder is taken: the installation makes it", {"-instdir", missing}, missing},
        {"a relative folder is taken from the current folder", {"-instdir", "Relative"}, relative},
        {"capitals are not the switch", {"-INSTDIR", target}, freshFolder},
        {"a later one wins", {"-instdir", target, "-instdir", missing}, missing},
        {"last argument", {"-runafter", "-instdir"}, freshFolder},
        {"a drive root becomes the drive", {"-instdir", "C:\\"}, "C:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Run(c.args);
        EXPECT_EQ(g_setup.installFolder, c.folder);
        // An existing target folder does not make an upgrade: nothing is registered in these
        // cases.
        EXPECT_TRUE(g_setup.freshInstall);
        EXPECT_EQ(opened, std::vector<std::string>{kInstalledPage});
        // This folder lies outside the scratch folder, so nothing else would remove it.
        RemoveTree(relative);
    }
}

TEST_F(RunSetupTest, InstallFolderSwitchOverAnEarlierInstallation) {
    const std::string target = scratch / "Target";
    // The registered folder has the same version as the package. Were its version used, the
    // question about the same version would appear, so the empty list of boxes below shows that it
    // is not.
    InstallEarlier(earlier, "6.30.2.0");

    // The installed version comes from the overriding folder: none there, so
    // this counts as an upgrade and nobody is asked.
    CreateDirectoryA(target.c_str(), nullptr);
    Run({"-instdir", target});
    EXPECT_EQ(g_setup.installFolder, target);
    EXPECT_FALSE(g_setup.freshInstall);
    EXPECT_TRUE(g_setup.upgradeFromOlder);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(opened, std::vector<std::string>{kInstalledPage});

    // An older product there: the question names its version.
    ASSERT_TRUE(CopyFileA(StandIn("6.1.0.0").c_str(), (target + "\\Qshot6.exe").c_str(), FALSE));
    MakePackage("6.0.9.0");
    Reset();
    answer = IDNO;
    Run({"-instdir", target});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kOlderVersion);
    EXPECT_EQ(wizards, 0);
}

TEST_F(RunSetupTest, ProgramGroupOfTheEarlierInstallation) {
    // A log line names a shortcut by its full path, so what stands between this prefix and the
    // file name is the program group.
    const std::string user = "Shell Link: " + userPrograms + "\\";
    const std::string common = "Shell Link: " + commonPrograms + "\\";
    struct Case {
        const char* what;
        std::optional<std::string> log;     // QshUnInst.log
        std::optional<std::string> oldLog;  // install.log
        bool allUsers = false;
        bool startupReadable = true;
        std::string group;
    };
    // Shortcuts in Startup or outside Programs are passed over: in the second case the Startup
    // line is last, yet "Tools" from the line before it wins. A shortcut directly in Programs
    // gives an empty group, which differs from finding none, where "Quillshot 6" is used. Which
    // log is read depends on the file being there, not on its content. If Startup cannot be read,
    // even a matching line is not used.
    const Case cases[] = {
        {"no log", {}, {}, false, true, "Quillshot 6"},
        {"the last matching line wins",
         "File Copy: Qshot6.exe\r\nMade Dir: x\r\n" + user + "Graphics\\Quill\\Q.lnk\r\n" + user +
             "Tools\\Help.lnk\r\n" + user + "Startup\\Q.lnk\r\n",
         {},
         false,
         true,
         "Tools"},
        {"directly in Programs", user + "Quillshot 6.lnk\n", {}, false, true, ""},
        {"only Startup and the desktop",
         user + "Startup\\Q.lnk\nShell Link: C:\\Users\\Ann\\Desktop\\Q.lnk\n",
         {},
         false,
         true,
         "Quillshot 6"},
        {"compared ignoring case, taken as written",
         "SHELL LINK: x\nShell Link: " + Upper(userPrograms) + "\\My Group\\Q.lnk   \r\n",
         {},
         false,
         true,
         "My Group"},
        {"install.log when there is no QshUnInst.log",
         {},
         user + "Old Group\\Q.lnk\n",
         false,
         true,
         "Old Group"},
        {"QshUnInst.log first", user + "New Group\\Q.lnk\n", user + "Old Group\\Q.lnk\n", false,
         true, "New Group"},
        {"an empty QshUnInst.log hides install.log", "", user + "Old Group\\Q.lnk\n", false, true,
         "Quillshot 6"},
        {"all users: the common folders",
         user + "Mine\\Q.lnk\n" + common + "Ours\\Q.lnk\n",
         {},
         true,
         true,
         "Ours"},
        {"current user: the own folders",
         common + "Ours\\Q.lnk\n" + user + "Mine\\Q.lnk\n",
         {},
         false,
         true,
         "Mine"},
        {"Startup unreadable", user + "Tools\\Q.lnk\n", {}, false, false, "Quillshot 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        InstallEarlier(earlier, "6.1.0.0");
        // The cases share one folder, and even an empty log left behind would change the result of
        // the next.
        DeleteFileA((earlier + "\\QshUnInst.log").c_str());
        DeleteFileA((earlier + "\\install.log").c_str());
        if (c.log) WriteFile(earlier + "\\QshUnInst.log", *c.log);
        if (c.oldLog) WriteFile(earlier + "\\install.log", *c.oldLog);
        // The scope comes from the registry and not from a switch, and it decides which pair of
        // shell folders the log is compared with.
        SetRegString(HKEY_LOCAL_MACHINE, kProductKey, "AllUsers", c.allUsers ? "B" : "A");
        HKEY scope = c.allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        const char* startup = c.allUsers ? "Common Startup" : "Startup";
        if (c.startupReadable) {
            // Written again for each case, because the unreadable one deletes it and Reset does
            // not restore it.
            SetRegString(scope, kShellFolders, startup,
                         (c.allUsers ? commonPrograms : userPrograms) + "\\Startup");
        } else {
            UniqueKey key = OpenRegKey(scope, kShellFolders, KEY_SET_VALUE);
            RegDeleteValueA(key.Get(), startup);
        }
        Run();
        EXPECT_EQ(g_setup.programGroup, c.group);
    }
}

// The damaged package ends the process: the death test runs it in a child of
// this test program, which reports what it showed and opened on its error
// output. The child reads this prefix's registry, which holds no installation,
// and its package folder does not exist: no product, no script.
// A damaged package is said and the maker's home page opened, silent or not;
// a quiet run, where nobody would see either, only ends, at once.
TEST_F(RunSetupTest, DamagedPackageEndsWithOneAndIsToldUnlessTheRunIsQuiet) {
    const std::string damaged =
        "This setup files are damaged, installation aborted.\n\nPlease "
        "download the product again from " QS_MAKER_SITE " and re-try the setup.";
    // Only the executable is missing, the script is still there: one absent part is enough for the
    // package to count as damaged.
    MakePackage("");
    for (const bool quiet : {false, true}) {
        Reset(/*silent=*/quiet);
        g_setup.quiet = quiet;
        EXPECT_EQ(Run({"-runafter"}), 1) << quiet;
        // Neither way of installing may be reached, and the sum checks both at once.
        EXPECT_EQ(installs + wizards, 0) << quiet;
        EXPECT_TRUE(started.empty()) << quiet;
        if (quiet) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(opened.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, damaged);
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
        // The bare home page, not one of the two pages that follow an installation.
        EXPECT_EQ(opened, std::vector<std::string>{kSite});
    }
}

}  // namespace
}  // namespace qs::test
