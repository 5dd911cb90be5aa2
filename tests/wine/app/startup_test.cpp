// The program's start, run as the real program with real stand-ins of the
// product: the role it takes, what it asks, and which copies it closes.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/core/maker_site.h"
#include "instances/win32/instance_manager.h"
#include "support/recording.h"
#include "support/shared_list.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

const char kOneCopy[] =
    "1 instance of Quillshot is currently opened. If you click \"Yes\" button, SETUP will try to "
    "close it without saving any editing work you may have done. \n\nContinue installation?";
const char kThreeCopies[] =
    "3 instances of Quillshot are currently opened. ff you click \"Yes\" button, SETUP will try "
    "to close them without saving any editing work you may have done. \n\nContinue "
    "installation?";
const char kAborted[] =
    "Setup of Quillshot aborted. Please close other instances of Quillshot manually, saving any "
    "editing work you have done in them, then restart this setup program.";
const char kConfirmUninstall[] =
    "This will completely uninstall Quillshot 6.\nDo you want to continue?";
const char kUninstalled[] = "Quillshot 6 has been completely uninstalled from this computer.";
const char kDamaged[] =
    "This setup files are damaged, installation aborted.\n\nPlease download the product again "
    "from " QS_MAKER_SITE " and re-try the setup.";

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(SharedListExists()); }

    // The program under a name of the test's choosing, in the scratch folder.
    std::string ProgramNamed(const std::string& name) {
        std::string path = scratch / name;
        EXPECT_TRUE(CopyFileA(BuildPath("setup.exe").c_str(), path.c_str(), FALSE));
        return path;
    }

    ChildProcess RunSetup(const std::vector<std::string>& args) {
        return ChildProcess::Start(ProgramNamed("setup.exe"), args, scratch.Path());
    }

    // Each copy ignores the close request, so an exit code of 0 is its termination.
    std::vector<ChildProcess> StartCopies(int count) {
        std::vector<ChildProcess> copies;
        for (int i = 0; i < count; ++i) {
            copies.push_back(StartStandIn({.record = Record(i), .ignoreClose = true}));
        }
        return copies;
    }

    std::string Record(int copy) { return scratch / ("copy" + std::to_string(copy) + ".txt"); }

    // What the copy recorded once it holds `count` messages: it records them in
    // its own time, after setup may have ended.
    std::vector<RecordedMessage> WaitForRecord(int copy, size_t count) {
        std::vector<RecordedMessage> messages;
        (void)WaitUntil([&] {
            messages = ReadRecord(Record(copy));
            return messages.size() >= count;
        });
        return messages;
    }

    bool AskedToClose(int copy) {
        auto messages = ReadRecord(Record(copy));
        return std::find(messages.begin(), messages.end(),
                         RecordedMessage{WM_CLOSE, kCloseForSetup, 0}) != messages.end();
    }

    // Setup that gets past start-up goes on to install from its folder, which
    // holds no package here: it refuses, opens the maker's home page (in the
    // recorder) and ends with exit status 1.
    void ExpectRefusedPackage(const ChildProcess& setup) {
        ExpectBox(setup, kDamaged, {"OK"}, IDOK, IDOK);
        EXPECT_EQ(setup.Wait(), 1u);
    }

    // Expects the next message box of the process, and answers it.
    void ExpectBox(const ChildProcess& process, const std::string& text,
                   std::vector<std::string> buttons, int defaultButton, int answer) {
        std::optional<ShownMessageBox> box = WaitForMessageBox(process);
        ASSERT_TRUE(box) << "expected: " << text;
        EXPECT_EQ(box->caption, "Quillshot Setup");
        EXPECT_EQ(box->text, text);
        EXPECT_EQ(box->buttons, buttons);
        EXPECT_EQ(box->defaultButton, defaultButton);
        Answer(*box, answer);
    }

    ScratchFolder scratch;
    // The uninstaller's copy is made in the scratch folder and goes with it.
    ScopedEnvironment temp{"TMP", scratch.Path()};
    RecordingUrlHandler browser{scratch / "pages.txt"};
};

TEST_F(StartupTest, SetupWithOneCopyRunningAsksAndStopsOnNo) {
    std::vector<ChildProcess> copies = StartCopies(1);
    ChildProcess setup = RunSetup({});

    ExpectBox(setup, kOneCopy, {"&Yes", "&No"}, IDYES, IDNO);
    ExpectBox(setup, kAborted, {"OK"}, IDOK, IDOK);
    EXPECT_EQ(setup.Wait(), 1602u) << "cancelled by the user, nothing changed";

    EXPECT_TRUE(copies[0].Running());
    EXPECT_FALSE(AskedToClose(0));
    // Setup joined the list at its start and left it at its end.
    EXPECT_EQ(WaitForRecord(0, 2),
              (std::vector<RecordedMessage>{{WM_INSTANCE_ADDED, 0, setup.Id()},
                                            {WM_INSTANCE_REMOVED, 0, setup.Id()}}));
    EXPECT_EQ(SharedList().Entries(), std::vector<uint32_t>{copies[0].Id()});
}

TEST_F(StartupTest, SetupWithThreeCopiesAsksWithTheirNumberAndClosesThemOnYes) {
    std::vector<ChildProcess> copies = StartCopies(3);
    ChildProcess setup = RunSetup({});

    ExpectBox(setup, kThreeCopies, {"&Yes", "&No"}, IDYES, IDYES);
    ExpectRefusedPackage(setup);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copies[i].Wait(), 0u) << "copy " << i << " terminated";
    }
}

TEST_F(StartupTest, SilentSwitchAsArgumentOneStillAsks) {
    std::vector<ChildProcess> copies = StartCopies(1);
    ChildProcess setup = RunSetup({"-s"});
    ExpectBox(setup, kOneCopy, {"&Yes", "&No"}, IDYES, IDYES);
    ExpectRefusedPackage(setup);
    EXPECT_EQ(copies[0].Wait(), 0u);
}

TEST_F(StartupTest, InstallFollowedBySilentClosesCopiesWithoutAsking) {
    for (const char* silent : {"-s", "/S"}) {
        std::vector<ChildProcess> copies = StartCopies(2);
        ChildProcess setup = RunSetup({"-install", silent});
        // No question about the copies: the first box is the package's.
        ExpectRefusedPackage(setup);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(copies[i].Wait(), 0u) << silent;
        }
    }
}

// When the list's memory cannot be had (here its name is taken by an object of
// another kind), no copy can be counted: start-up asks nothing and goes on.
TEST_F(StartupTest, WithoutTheListSetupCountsNoCopiesAndGoesOn) {
    UniqueHandle squatter(CreateEventA(
        nullptr, TRUE, FALSE,
        ("COXInstanceManager_FileMap_" + std::string(COXInstanceManager::kListName)).c_str()));
    ASSERT_TRUE(squatter);
    ChildProcess setup = RunSetup({});
    ExpectRefusedPackage(setup);  // the first box is the package's
}

TEST_F(StartupTest, InstallSwitchMakesAnyNameTheSetup) {
    std::vector<ChildProcess> copies = StartCopies(1);
    ChildProcess setup =
        ChildProcess::Start(ProgramNamed("QshUnInst.exe"), {"-install"}, scratch.Path());
    ExpectBox(setup, kOneCopy, {"&Yes", "&No"}, IDYES, IDNO);
    ExpectBox(setup, kAborted, {"OK"}, IDOK, IDOK);
    EXPECT_EQ(setup.Wait(), 1602u) << "cancelled by the user, nothing changed";
}

TEST_F(StartupTest, UninstallerAsksFirstAndChangesNothingOnNo) {
    std::vector<ChildProcess> copies = StartCopies(1);
    ChildProcess uninstaller =
        ChildProcess::Start(ProgramNamed("QshUnInst.exe"), {}, scratch.Path());
    ExpectBox(uninstaller, kConfirmUninstall, {"&Yes", "&No"}, IDNO, IDNO);
    EXPECT_EQ(uninstaller.Wait(), 1602u);
    EXPECT_TRUE(copies[0].Running());
    EXPECT_FALSE(AskedToClose(0));
}

TEST_F(StartupTest, UninstallerClosesCopiesWithoutAskingAboutThem) {
    std::vector<ChildProcess> copies = StartCopies(2);
    ChildProcess uninstaller =
        ChildProcess::Start(ProgramNamed("QshUnInst.exe"), {}, scratch.Path());
    ExpectBox(uninstaller, kConfirmUninstall, {"&Yes", "&No"}, IDNO, IDYES);
    EXPECT_EQ(uninstaller.Wait(), 0u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(copies[i].Wait(), 0u);
    }
    // The removal goes on in the copy it started.
    ChildProcess removal = WaitForChildOf(uninstaller, "uni");
    ASSERT_TRUE(removal.Started());
    ExpectBox(removal, kUninstalled, {"OK"}, IDOK, IDOK);
    EXPECT_EQ(removal.Wait(), 0u);
}

TEST_F(StartupTest, SilentUninstallerAsksNothing) {
    std::vector<ChildProcess> copies = StartCopies(1);
    const std::string program = ProgramNamed("QshUnInst.exe");
    ChildProcess uninstaller = ChildProcess::Start(program, {"-S"}, scratch.Path());
    // Looked for while the uninstaller runs: the silent copy gives it a second
    // to end and then has little to do, so it may be gone soon after.
    ChildProcess removal = WaitForChildOf(uninstaller, "uni");
    ASSERT_TRUE(removal.Started());
    EXPECT_EQ(uninstaller.Wait(), 0u);
    EXPECT_EQ(copies[0].Wait(), 0u);
    EXPECT_EQ(removal.Wait(), 0u) << "silent: it shows nothing";
    EXPECT_FALSE(FileExists(program)) << "the copy deleted the uninstaller";
}

TEST_F(StartupTest, TemporaryCopyDeletesTheUninstallerAndReportsUnlessSilent) {
    struct Case {
        std::vector<std::string> extra;
        bool reports;
    };
    for (const Case& c : {Case{{}, true}, Case{{"-s"}, false}}) {
        std::string uninstaller = ProgramNamed("QshUnInst.exe");
        std::vector<std::string> args = {"-delself", uninstaller};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ChildProcess copy = ChildProcess::Start(ProgramNamed("uni1.tmp"), args, scratch.Path());
        if (c.reports) ExpectBox(copy, kUninstalled, {"OK"}, IDOK, IDOK);
        EXPECT_EQ(copy.Wait(), 0u);
        EXPECT_FALSE(FileExists(uninstaller));
    }
}

TEST_F(StartupTest, DelselfWithoutUninstallerIsNoTemporaryCopy) {
    // Named as the uninstaller, the program takes the uninstall role.
    ChildProcess uninstaller =
        ChildProcess::Start(ProgramNamed("QshUnInst.exe"), {"-delself"}, scratch.Path());
    ExpectBox(uninstaller, kConfirmUninstall, {"&Yes", "&No"}, IDNO, IDNO);
    EXPECT_EQ(uninstaller.Wait(), 1602u);
}

}  // namespace
}  // namespace qs::test
