// The wizard frame: its steps, buttons and captions, the installing and
// finishing steps, Cancel, and the keyboard.
#include "wizard/win32/setup_dlg.h"

#include <cstdlib>

#include "wizard/win32/folder_dlg.h"

#include "base/win32/setup_globals.h"
#include "ui/win32/message_box.h"
#include "ui/win32/string_table.h"
#include "ui/win32/win_app.h"
#include "wizard/core/wizard_ids.h"
#include "wizard/wizard_harness.h"

namespace qs::test {
namespace {

// What a person sees of the frame.
struct FrameLook {
    int step;
    const char* page;
    bool backShown;
    const char* next;
    const char* cancel;
    const char* caption;
    bool pictureShown;
};

void ExpectLook(HWND frame, const FrameLook& look, int step, const std::string& page) {
    SCOPED_TRACE("step " + std::to_string(look.step));
    EXPECT_EQ(step, look.step);
    EXPECT_EQ(page, look.page);
    EXPECT_EQ(Visible(GetDlgItem(frame, IDC_BACK)), look.backShown);
    EXPECT_EQ(Text(GetDlgItem(frame, IDOK)), look.next);
    EXPECT_EQ(Text(GetDlgItem(frame, IDCANCEL)), look.cancel);
    EXPECT_EQ(Text(frame), look.caption);
    EXPECT_EQ(Visible(GetDlgItem(frame, IDC_PICTURE)), look.pictureShown);
    EXPECT_TRUE(Enabled(GetDlgItem(frame, IDOK)));
    EXPECT_TRUE(Enabled(GetDlgItem(frame, IDCANCEL)));
}

const FrameLook kWelcome = {0, "welcome", false, "&Next >", "Cancel", "Quillshot Setup", true};
const FrameLook kAgreement = {
    1, "agreement", true, "Yes", "No", "Please accept the License Agreement", false};
const FrameLook kFolder = {2, "folder", true, "&Next >", "Cancel", "Quillshot Setup", true};
const FrameLook kGroup = {3, "group", true, "&Next >", "Cancel", "Quillshot Setup", true};
const FrameLook kReady = {4, "ready", true, "&Next >", "Cancel", "Quillshot Setup", true};

class SetupDlgTest : public WizardTest {
  protected:
    void Expect(const FrameLook& look) { ExpectLook(Frame(), look, Step(), PageName()); }

    // From the welcome page to the ready page.
    void GoToReady() {
        for (int i = 0; i < 4; ++i) Click(IDOK);
        ASSERT_EQ(PageName(), "ready");
    }
};

TEST_F(SetupDlgTest, WalksTheStepsForwardAndBack) {
    Start();
    Expect(kWelcome);
    EXPECT_EQ(Focus(), FrameItem(IDOK)) << "Next has the focus on the first page";

    struct Move {
        int button;
        const FrameLook& after;
    };
    const Move moves[] = {
        {IDOK, kAgreement},     {IDC_BACK, kWelcome}, {IDOK, kAgreement}, {IDOK, kFolder},
        {IDC_BACK, kAgreement}, {IDOK, kFolder},      {IDOK, kGroup},     {IDOK, kReady},
        {IDC_BACK, kGroup},     {IDOK, kReady},
    };
    for (const Move& move : moves) {
        Click(move.button);
        Expect(move.after);
    }
    // Each page object lives as long as its step: only one page window exists.
    EXPECT_EQ(FindWindowExA(Frame(), Page(), "#32770", nullptr), nullptr);
    EXPECT_EQ(installs_, 0);
}

TEST_F(SetupDlgTest, OpensInTheMiddleOfTheScreen) {
    Start();
    RECT frame;
    GetWindowRect(Frame(), &frame);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(Frame(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    EXPECT_LE(std::abs((frame.left - area.left) - (area.right - frame.right)), 1);
    EXPECT_LE(std::abs((frame.top - area.top) - (area.bottom - frame.bottom)), 1);
}

TEST_F(SetupDlgTest, PlacesPagesBesideThePictureAndTheAgreementInItsPlace) {
    Start();
    RECT picture;
    GetWindowRect(FrameItem(IDC_PICTURE), &picture);
    MapWindowPoints(nullptr, Frame(), reinterpret_cast<POINT*>(&picture), 2);
    POINT welcome = PlaceInParent(Page());
    EXPECT_EQ(welcome.x, picture.right + 4);
    EXPECT_EQ(welcome.y, picture.top);
    // The page is first in the sibling order, so its controls come first on Tab.
    EXPECT_EQ(GetWindow(Frame(), GW_CHILD), Page());

    Click(IDOK);
    POINT agreement = PlaceInParent(Page());
    EXPECT_EQ(agreement.x, 4);
    EXPECT_EQ(agreement.y, 4);
    EXPECT_EQ(GetWindow(Frame(), GW_CHILD), Page());
}

TEST_F(SetupDlgTest, InstallsWithTheButtonsDisabledThenOffersFinishAndRunQuillshot) {
    Start();
    GoToReady();
    HWND page = Page();
    EXPECT_TRUE(Visible(PageItem(IDC_READY)));
    EXPECT_TRUE(Visible(PageItem(IDC_READY_HINT)));
    EXPECT_FALSE(Visible(PageItem(IDC_PLEASE_WAIT)));
    EXPECT_FALSE(Visible(PageItem(IDC_RUN_AFTER)));

    Click(IDOK);
    EXPECT_EQ(installs_, 1);
    EXPECT_FALSE(duringInstall_.backEnabled);
    EXPECT_FALSE(duringInstall_.nextEnabled);
    EXPECT_FALSE(duringInstall_.cancelEnabled);
    EXPECT_TRUE(duringInstall_.pleaseWaitShown);
    EXPECT_FALSE(duringInstall_.readyTextsShown);
    EXPECT_TRUE(duringInstall_.waitCursor);
    EXPECT_TRUE(duringInstall_.painted);
    EXPECT_FALSE(duringInstall_.onFrameThread);
    EXPECT_TRUE(duringInstall_.answered) << "the frame answers while the installation runs";

    EXPECT_EQ(Step(), CSetupDlg::kInstallStep);
    EXPECT_EQ(Page(), page) << "the ready page stays";
    EXPECT_EQ(Text(FrameItem(IDOK)), "&Finish >");
    EXPECT_TRUE(Enabled(FrameItem(IDOK)));
    EXPECT_EQ(Focus(), FrameItem(IDOK));
    EXPECT_FALSE(Enabled(FrameItem(IDC_BACK)));
    EXPECT_FALSE(Enabled(FrameItem(IDCANCEL)));
    EXPECT_EQ(Text(FrameItem(IDCANCEL)), "Cancel");
    EXPECT_EQ(Text(Frame()), "Quillshot Setup");
    EXPECT_TRUE(Visible(FrameItem(IDC_PICTURE)));
    EXPECT_FALSE(Visible(PageItem(IDC_PLEASE_WAIT)));
    EXPECT_EQ(Text(PageItem(IDC_READY)), "Quillshot 6 has been successfully installed.");
    EXPECT_EQ(Text(PageItem(IDC_READY_HINT)), "Press the Finish button to exit this installation.");
    EXPECT_TRUE(Visible(PageItem(IDC_RUN_AFTER)));
    EXPECT_EQ(SendMessageA(PageItem(IDC_RUN_AFTER), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

// After an installation that could not place everything, a message names the
// first file and the system's reason before the finish page, which then claims
// no success and offers no start of the product.
TEST_F(SetupDlgTest, AnIncompleteInstallationIsReportedAndTheFinishPageClaimsNoSuccess) {
    Start();
    GoToReady();
    const std::string uninstaller = g_setup.installFolder + "\\QshUnInst.exe";
    g_setup.failures.Note(uninstaller, ERROR_DISK_FULL);  // as the procedure notes them
    g_setup.failures.Note(g_setup.installFolder + "\\readme.txt", ERROR_DISK_FULL);
    Click(IDOK);

    auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    const std::string reason = SystemErrorText(ERROR_DISK_FULL);
    EXPECT_NE(reason, "Error 112.") << "the system has a text for it";
    EXPECT_EQ(shown[0].text,
              "The installation of Quillshot 6 is incomplete. This file could not be placed:\n\n" +
                  uninstaller + "\n\n" + reason +
                  "\n\n1 more could not be placed either.\n\nPlease correct the problem (free "
                  "some disk space, for example), then run this setup again.");
    EXPECT_EQ(shown[0].caption, "Quillshot Setup");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));

    EXPECT_EQ(Text(PageItem(IDC_READY)), "Quillshot 6 has not been installed completely.");
    EXPECT_EQ(Text(PageItem(IDC_READY_HINT)),
              "Press the Finish button to exit, then run this setup again once the problem is "
              "solved.");
    EXPECT_FALSE(Visible(PageItem(IDC_RUN_AFTER)));
    EXPECT_EQ(Text(FrameItem(IDOK)), "&Finish >");
    Click(IDOK);
    EXPECT_EQ(WaitForEnd(), IDOK);
}

// A new file that waits for the restart: the installation is done, and the one
// thing left to do, restart, is said in one message; the product, a mix of old
// and new files until then, is not offered to start.
TEST_F(SetupDlgTest, AnInstallationCompleteAtTheRestartSaysSoOnceAndOffersNoStart) {
    Start();
    GoToReady();
    g_setup.restartNeeded = true;  // as the procedure notes it
    Click(IDOK);

    auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "Quillshot 6 has been installed, but some of its files are in use. They will be "
              "replaced when Windows restarts.\n\nPlease restart your computer before you use "
              "Quillshot.");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(Text(PageItem(IDC_READY)), "Quillshot 6 has been successfully installed.");
    EXPECT_FALSE(Visible(PageItem(IDC_RUN_AFTER)));
    Click(IDOK);
    EXPECT_EQ(WaitForEnd(), IDOK);
}

// The shortcut writer's message, shown while the installation runs on its own
// thread, is the frame's: shown by the frame's thread and owned by the frame,
// so that it is modal to it. Meanwhile the frame keeps answering, and the
// installation waits for the answer.
TEST_F(SetupDlgTest, AMessageTheInstallationShowsIsModalToTheFrame) {
    std::atomic<int> answer{0};
    installProcedure_ = [&] { answer = AfxMessageBox("SetPath failed!", MB_OK); };
    Answer(IDOK);
    Start();
    GoToReady();
    Click(IDOK);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, "SetPath failed!");
    EXPECT_EQ(Shown()[0].owner, Frame());
    EXPECT_EQ(ShownOnThreads()[0], FrameThread());
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(Text(FrameItem(IDOK)), "&Finish >");
}

// While the installation runs on its own thread, a WM_CLOSE from outside and
// the close command (the close box, Alt+F4) neither end it nor ask anything.
// (Keys and clicks given meanwhile: QueuedInputTest.)
TEST_F(SetupDlgTest, ClosingDuringTheInstallationEndsNothingAndAsksNothing) {
    std::atomic<bool> closed{false};
    installProcedure_ = [&] {
        for (UINT message : {UINT(WM_CLOSE), UINT(WM_SYSCOMMAND)}) {
            DWORD_PTR result = 0;
            // Sent, so handled before this returns.
            EXPECT_NE(SendMessageTimeoutA(Frame(), message, message == WM_SYSCOMMAND ? SC_CLOSE : 0,
                                          0, SMTO_NORMAL, 5000, &result),
                      0);
        }
        closed = true;
    };
    Start();
    GoToReady();
    Click(IDOK);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Ended());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Step(), CSetupDlg::kInstallStep);
    EXPECT_EQ(Text(FrameItem(IDOK)), "&Finish >");
    Click(IDOK);
    EXPECT_EQ(WaitForEnd(), IDOK);
}

class FinishTest : public SetupDlgTest, public testing::WithParamInterface<bool> {};

TEST_P(FinishTest, StoresRunQuillshotWhateverTheCommandLineSet) {
    const bool ticked = GetParam();
    g_setup.runAfter = !ticked;
    Start();
    GoToReady();
    Click(IDOK);
    SetPageCheck(IDC_RUN_AFTER, ticked);
    Click(IDOK);
    EXPECT_EQ(WaitForEnd(), IDOK);
    EXPECT_EQ(g_setup.runAfter, ticked);
    EXPECT_EQ(installs_, 1);
    EXPECT_TRUE(Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(RunQuillshot, FinishTest, testing::Bool());

// Cancel on each step: through the Cancel button (which reads "No" on the
// agreement), and after the installation, where that button is disabled,
// through Esc.
class CancelTest : public SetupDlgTest, public testing::WithParamInterface<int> {
  protected:
    void PressCancel() {
        size_t before = Shown().size();
        if (GetParam() == CSetupDlg::kInstallStep)
            Press(VK_ESCAPE, [&] { return Shown().size() > before; });
        else
            Click(IDCANCEL);
    }
};

TEST_P(CancelTest, AsksAndNoLeavesEverythingAsItWas) {
    const int step = GetParam();
    Start();
    for (int i = 0; i < step; ++i) Click(IDOK);
    if (step == CSetupDlg::kGroupStep) SetPageText(IDC_GROUP, "My own group");
    const std::string page = PageName();
    const std::string next = Text(FrameItem(IDOK));

    PressCancel();
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Do you really want to cancel Quillshot setup?");
    EXPECT_EQ(shown[0].caption, "Quillshot Setup");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(Step(), step);
    EXPECT_EQ(PageName(), page);
    EXPECT_EQ(Text(FrameItem(IDOK)), next);
    if (step == CSetupDlg::kGroupStep) {
        EXPECT_EQ(Text(PageItem(IDC_GROUP)), "My own group");
    }

    Answer(IDYES);
    PressCancel();
    EXPECT_EQ(WaitForEnd(), IDCANCEL);
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(installs_, step == CSetupDlg::kInstallStep ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, CancelTest, testing::Range(0, CSetupDlg::kInstallStep + 1));

// Keys and clicks given while "please wait" shows wait in the queue until the
// installation is over; they must not finish or cancel what the user has not
// seen yet.
enum class To { Focus, Frame, Next };
struct QueuedInput {
    const char* what;
    To to;
    UINT down;
    WPARAM key;
    LPARAM flags;
    UINT up;  // 0: none
};
const QueuedInput kQueuedInput[] = {
    {"Enter", To::Focus, WM_KEYDOWN, VK_RETURN, 1, 0},
    {"Esc", To::Focus, WM_KEYDOWN, VK_ESCAPE, 1, 0},
    {"AltF4", To::Focus, WM_SYSKEYDOWN, VK_F4, 0x20000001, 0},
    {"ClickOnNext", To::Next, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5), WM_LBUTTONUP},
    {"CloseBox", To::Frame, WM_NCLBUTTONDOWN, HTCLOSE, 0, WM_LBUTTONUP},
};

void PrintTo(const QueuedInput& input, std::ostream* out) {
    *out << input.what;
}

class QueuedInputTest : public SetupDlgTest, public testing::WithParamInterface<QueuedInput> {};

TEST_P(QueuedInputTest, GivenDuringTheInstallationIsThrownAway) {
    const QueuedInput input = GetParam();
    installProcedure_ = [&] {
        HWND target = input.to == To::Next    ? FrameItem(IDOK)
                      : input.to == To::Frame ? Frame()
                      : GetFocus() != nullptr ? GetFocus()
                                              : Frame();
        PostMessageA(target, input.down, input.key, input.flags);
        if (input.up != 0) PostMessageA(target, input.up, 0, input.flags);
    };
    Start();
    GoToReady();
    Click(IDOK);
    // Posted after the input, so handled after it: once it is ticked, whatever
    // the input did has been done.
    HWND runAfter = PageItem(IDC_RUN_AFTER);
    PostMessageA(runAfter, BM_SETCHECK, BST_CHECKED, 0);
    ASSERT_TRUE(WaitUntil(
        [&] { return Ended() || SendMessageA(runAfter, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    EXPECT_FALSE(Ended()) << input.what << " finished the run";
    EXPECT_TRUE(Shown().empty()) << input.what << " asked something";
    EXPECT_EQ(Step(), CSetupDlg::kInstallStep);
}

INSTANTIATE_TEST_SUITE_P(Input, QueuedInputTest, testing::ValuesIn(kQueuedInput),
                         [](const testing::TestParamInfo<QueuedInput>& param) {
                             return std::string(param.param.what);
                         });

// The close box and Alt+F4 are the Cancel command: after the installation as
// on every step, they ask before ending the run.
TEST_F(SetupDlgTest, CloseBoxAndAltF4AfterTheInstallationAskToCancel) {
    Start();
    GoToReady();
    Click(IDOK);
    PostMessageA(Frame(), WM_SYSCOMMAND, SC_CLOSE, 0);  // what the close box sends
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; }));
    EXPECT_EQ(Step(), CSetupDlg::kInstallStep) << "No keeps the finished page";
    Answer(IDYES);
    PostMessageA(Focus() ? Focus() : Frame(), WM_SYSKEYDOWN, VK_F4, 0x20000001);
    EXPECT_EQ(WaitForEnd(), IDCANCEL);
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1].text, "Do you really want to cancel Quillshot setup?");
}

TEST_F(SetupDlgTest, IsTheApplicationsMainWindowWhileItRuns) {
    struct App : CWinApp {
        int InitInstance() override { return 0; }
    } app;
    frame_.emplace(&app);
    Start();
    EXPECT_EQ(app.m_hMainWnd, Frame());
    Answer(IDYES);
    Click(IDCANCEL);
    EXPECT_EQ(WaitForEnd(), IDCANCEL);
    frame_.reset();
    EXPECT_EQ(app.m_hMainWnd, nullptr);
}

TEST_F(SetupDlgTest, KeyboardMovesAcrossFrameAndPageEnterIsNextEscCancels) {
    Start();
    Click(IDOK);
    Click(IDOK);
    Click(IDOK);
    ASSERT_EQ(PageName(), "group");
    // Tab from Next: Cancel, then into the page (its controls come first in
    // the sibling order), then Back, then Next again.
    std::vector<HWND> order = {FrameItem(IDCANCEL),        PageItem(IDC_AUTO_START),
                               PageItem(IDC_DESKTOP_ICON), PageItem(IDC_GROUP),
                               FrameItem(IDC_BACK),        FrameItem(IDOK)};
    ASSERT_EQ(Focus(), FrameItem(IDOK));
    for (HWND expected : order) {
        HWND from = Focus();
        Press(VK_TAB, [&] { return Focus() != from; });
        EXPECT_EQ(Focus(), expected);
    }

    // Enter in the group's entry is Next.
    SendMessageA(Page(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(PageItem(IDC_GROUP)), TRUE);
    Press(VK_RETURN, [&] { return PageName() == "ready"; });
    // Esc asks to cancel.
    Press(VK_ESCAPE, [&] { return !Shown().empty(); });
    EXPECT_EQ(Shown()[0].text, "Do you really want to cancel Quillshot setup?");
    EXPECT_EQ(Step(), CSetupDlg::kReadyStep);
}

TEST_F(SetupDlgTest, TheAgreementTextLeavesTabEnterAndEscToTheFrame) {
    WriteFile(packageFolder_ + "\\agreement.txt", "Terms\r\nMore terms\r\n");
    Start();
    Click(IDOK);
    HWND text = PageItem(IDC_AGREEMENT);
    SendMessageA(Page(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(text), TRUE);
    ASSERT_EQ(Focus(), text);
    Press(VK_TAB, [&] { return Focus() != text; });
    EXPECT_EQ(GetParent(Focus()), Frame()) << "Tab leaves the text for the frame's buttons";

    SendMessageA(Page(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(text), TRUE);
    Press(VK_ESCAPE, [&] { return !Shown().empty(); });
    EXPECT_EQ(Step(), CSetupDlg::kAgreementStep);

    SendMessageA(Page(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(text), TRUE);
    Press(VK_RETURN, [&] { return PageName() == "folder"; });
}

TEST_F(SetupDlgTest, APageButtonWorksByItsMnemonicAndByEnter) {
    // The dialog manager sends these commands to the frame; the frame hands
    // them to the page that holds the button.
    std::atomic<int> browsed{0};
    folderBrowser_ = [&](BROWSEINFOA*) -> PIDLIST_ABSOLUTE {
        ++browsed;
        return nullptr;
    };
    Start();
    Click(IDOK);
    Click(IDOK);
    ASSERT_EQ(PageName(), "folder");
    PostMessageA(Focus(), WM_SYSCHAR, 'r', 0x20000001);  // Alt+R, "B&rowse..."
    EXPECT_TRUE(WaitUntil([&] { return browsed == 1; }));
    SendMessageA(Page(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(PageItem(IDC_BROWSE)), TRUE);
    Press(VK_RETURN, [&] { return browsed == 2; });
    EXPECT_EQ(Step(), CSetupDlg::kFolderStep);
}

}  // namespace
}  // namespace qs::test
