// The program-group page: the name's checks when the page is left, and the
// three choices stored either way.
#include "wizard/win32/group_dlg.h"

#include "base/win32/setup_globals.h"
#include "support/registry_sandbox.h"
#include "wizard/core/wizard_ids.h"
#include "wizard/win32/setup_dlg.h"
#include "wizard/wizard_harness.h"

namespace qs::test {
namespace {

const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kTooShort[] = "Error: Please enter a valid group name, minimum 3 letters";
const char kStartupName[] =
    "Error: Can not install shortcuts into this group, please select a different name.";

// Leaving the page is what checks and stores its values, so each test fills in the controls,
// clicks Next, Back or Cancel, and then looks at the step, the messages and g_setup.
class GroupPageTest : public WizardTest {
  protected:
    void OpenGroupPage() {
        Start();
        for (int i = 0; i < 3; ++i) Click(IDOK);
        ASSERT_EQ(PageName(), "group");
    }
    bool Ticked(int id) { return SendMessageA(PageItem(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    // Made anew with each test's fixture. The test that accepts "Startup" depends on finding none
    // of the Startup values another test writes.
    RegistrySandbox registry_;
};

TEST_F(GroupPageTest, RefusesShortNamesAndStartupFoldersInAnyCase) {
    // The user's Startup folder, and everyone's under a name of its own (and
    // with an accented letter, as a French Windows has it).
    SetRegString(
        HKEY_CURRENT_USER, kShellFolders, "Startup",
        "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup");
    // Only the last part of the stored path is the forbidden name, here "D\xE9marrage"; the typed
    // "D\xC9MARRAGE" differs from it only in case.
    SetRegString(
        HKEY_LOCAL_MACHINE, kShellFolders, "Common Startup",
        FromLatin1("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\D\xE9marrage"));
    struct Case {
        std::string typed;
        const char* message;  // null: accepted
        const char* stored;
    };
    // Blanks at both ends are dropped before the checks: "  ab  " counts as two letters and is
    // refused, while "abc" just reaches the minimum. The whole name is compared with the Startup
    // names, so "Startup Tools" and "Programs\Startup" pass.
    const Case cases[] = {
        {"  ab  ", kTooShort, nullptr},
        {"", kTooShort, nullptr},
        {"Startup", kStartupName, nullptr},
        {"STARTUP", kStartupName, nullptr},
        {"  startup\t", kStartupName, nullptr},
        {FromLatin1("D\xC9MARRAGE"), kStartupName,
         nullptr},  // lower case by the code page, not by ASCII
        {"abc", nullptr, "abc"},
        {"Startup Tools", nullptr, "Startup Tools"},
        {"Programs\\Startup", nullptr, "Programs\\Startup"},
        {"  My Own Group  ", nullptr, "My Own Group"},
    };
    OpenGroupPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetPageText(IDC_GROUP, c.typed);
        const size_t before = Shown().size();
        Click(IDOK);
        auto shown = Shown();
        if (c.message != nullptr) {
            ASSERT_EQ(shown.size(), before + 1);
            EXPECT_EQ(shown.back().text, c.message);
            EXPECT_EQ(shown.back().type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
            EXPECT_EQ(Step(), CSetupDlg::kGroupStep);
            EXPECT_EQ(Text(PageItem(IDC_GROUP)), c.typed) << "the entry keeps the text as typed";
            EXPECT_EQ(Text(FrameItem(IDOK)), "&Next >");
            EXPECT_EQ(g_setup.programGroup, "Quillshot 6") << "a refused leave stores nothing";
        } else {
            EXPECT_EQ(shown.size(), before);
            EXPECT_EQ(Step(), CSetupDlg::kReadyStep);
            EXPECT_EQ(g_setup.programGroup, c.stored);
            // Returns from the ready page, so that the next case starts on the group page again;
            // the entry now shows the name without its outer blanks.
            Click(IDC_BACK);
            EXPECT_EQ(Text(PageItem(IDC_GROUP)), c.stored);
            // Puts the name back that the refused cases expect to find unchanged, so the cases do
            // not depend on their order.
            g_setup.programGroup = "Quillshot 6";
        }
    }
}

TEST_F(GroupPageTest, AcceptsStartupWhenTheSystemNamesNoStartupFolders) {
    OpenGroupPage();
    SetPageText(IDC_GROUP, "Startup");
    Click(IDOK);
    EXPECT_EQ(Step(), CSetupDlg::kReadyStep);
    EXPECT_EQ(g_setup.programGroup, "Startup");
}

TEST_F(GroupPageTest, BackValidatesTooAndAFollowingNextGoesToTheReadyPage) {
    OpenGroupPage();
    SetPageText(IDC_GROUP, "");
    Click(IDC_BACK);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, kTooShort);
    EXPECT_EQ(Step(), CSetupDlg::kGroupStep);
    EXPECT_TRUE(Visible(FrameItem(IDC_BACK)));
    SetPageText(IDC_GROUP, "Graphics");
    // The refused Back must leave no trace of its direction: this Next goes forward to the ready
    // page, not back to the folder page.
    Click(IDOK);
    EXPECT_EQ(PageName(), "ready");
    EXPECT_EQ(g_setup.programGroup, "Graphics");
}

TEST_F(GroupPageTest, StoresTheOptionsWhenLeftBackwardsAndShowsThemOnReturn) {
    g_setup.autoStart = false;
    g_setup.desktopIcon = true;
    g_setup.programGroup = "Brackenfold\\Quillshot 6";
    OpenGroupPage();
    EXPECT_FALSE(Ticked(IDC_AUTO_START));
    EXPECT_TRUE(Ticked(IDC_DESKTOP_ICON));
    EXPECT_EQ(Text(PageItem(IDC_GROUP)), "Brackenfold\\Quillshot 6");

    // Each control gets a value other than the one it was opened with, so a page that stored
    // nothing on Back would fail below.
    SetPageCheck(IDC_DESKTOP_ICON, false);
    SetPageCheck(IDC_AUTO_START, true);
    SetPageText(IDC_GROUP, "Imaging");
    Click(IDC_BACK);
    EXPECT_EQ(PageName(), "folder");
    EXPECT_FALSE(g_setup.desktopIcon);
    EXPECT_TRUE(g_setup.autoStart);
    EXPECT_EQ(g_setup.programGroup, "Imaging");

    Click(IDOK);
    EXPECT_FALSE(Ticked(IDC_DESKTOP_ICON));
    EXPECT_TRUE(Ticked(IDC_AUTO_START));
    EXPECT_EQ(Text(PageItem(IDC_GROUP)), "Imaging");
}

TEST_F(GroupPageTest, CancelWithARefusedNameEndsWithoutCheckingIt) {
    OpenGroupPage();
    SetPageText(IDC_GROUP, "ab");
    // The answer has to be set before the click that brings up the question.
    Answer(IDYES);
    Click(IDCANCEL);
    EXPECT_EQ(WaitForEnd(), IDCANCEL);
    // One message, the question itself, shows that the two-letter name was not checked; Next would
    // have refused it.
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, "Do you really want to cancel Quillshot setup?");
    EXPECT_EQ(g_setup.programGroup, "Quillshot 6");
}

}  // namespace
}  // namespace qs::test
