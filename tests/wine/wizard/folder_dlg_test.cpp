// The install-mode and folder page, with the shell's folder browser stood in
// for: the browser's request, the choice rules on real folders, the hint, and
// the browser's callback.
#include "wizard/win32/folder_dlg.h"

#include "base/win32/setup_globals.h"
#include "wizard/core/wizard_ids.h"
#include "wizard/win32/setup_dlg.h"
#include "wizard/wizard_harness.h"

namespace qs::test {
namespace {

// The page's texts are compared whole with these, so a change of wording in the product, down to a
// capital letter or a space, has to be made here as well.
const char kHint[] = "To install into a different folder, Click Browse, and select another one.";
const char kPreviousCopyHint[] =
    "This folder already contains a previous copy of Quillshot 6. To upgrade or re-install that "
    "copy, please do not change the destination folder.";
const char kOldVersionMessage[] =
    "Quillshot ver. 6 can not be installed into the same folder where the old version 4 or 5 is "
    "installed. Please select a different folder.";

// What the page asked the browser for.
struct BrowseRequest {
    HWND owner = nullptr;
    bool rooted = false;
    bool hasDisplayBuffer = false;
    std::string title;
    UINT flags = 0;
    BFFCALLBACK callback = nullptr;
    // Starts at -1 so that the 0 a test expects can only come from a request that was really made.
    LPARAM param = -1;
    bool destinationExisted = false;
};

class FolderPageTest : public WizardTest {
  protected:
    // Two clicks on Next pass the welcome and agreement pages. What the page is to show from
    // g_setup has to be set before this call.
    void OpenFolderPage() {
        Start();
        Click(IDOK);
        Click(IDOK);
        ASSERT_EQ(PageName(), "folder");
    }

    // The next Browse is answered with this folder; `during` runs while the
    // browser is open (a person making a new folder in it).
    void WillChoose(const std::string& folder, std::function<void()> during = {}) {
        // The lambda is kept and runs after WillChoose has returned, so it holds copies of the
        // folder and of `during`, not references. It stays in place for later clicks on Browse
        // until it is replaced.
        folderBrowser_ = [=, this](BROWSEINFOA* request) -> PIDLIST_ABSOLUTE {
            request_.owner = request->hwndOwner;
            request_.rooted = request->pidlRoot != nullptr;
            request_.hasDisplayBuffer = request->pszDisplayName != nullptr;
            // The title is copied, since request_ is read after the call, when the caller's buffer
            // may be gone. A null title becomes "", because a std::string can not be built from
            // null.
            request_.title = request->lpszTitle != nullptr ? request->lpszTitle : "";
            request_.flags = request->ulFlags;
            request_.callback = request->lpfn;
            request_.param = request->lParam;
            // Looked up inside the call and before `during`, so it tells whether the destination
            // was already on disk when the browser opened.
            request_.destinationExisted = FileExists(g_setup.installFolder);
            // Runs before the path is turned into an item list below, so that a folder it makes
            // exists by then.
            if (during) during();
            // A null list is how SHBrowseForFolderA reports Cancel.
            if (folder == "cancel") return nullptr;
            PIDLIST_ABSOLUTE item = nullptr;
            // The computer's own entry is a virtual folder: the page gets a list that is not null,
            // yet has no path in the file system.
            if (folder == "computer")
                SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &item);
            else
                item = ILCreateFromPathA(folder.c_str());
            return item;
        };
    }

    // Makes the folder below the package folder and puts a one-byte file in it for each name; the
    // tests depend on the names, not the contents. The path comes back without a closing
    // backslash.
    std::string Folder(const std::string& name, std::vector<std::string> files = {}) {
        std::string path = packageFolder_ + "\\" + name;
        CreateDirectoryA(path.c_str(), nullptr);
        for (const std::string& file : files) WriteFile(path + "\\" + file, "x");
        return path;
    }

    BrowseRequest request_;
};

TEST_F(FolderPageTest, ShowsTheDestinationAndTheModeFromTheContext) {
    g_setup.allUsers = true;
    OpenFolderPage();
    EXPECT_EQ(Text(PageItem(IDC_FOLDER)), g_setup.installFolder);
    EXPECT_EQ(Text(PageItem(IDC_FOLDER_HINT)), kHint);
    EXPECT_EQ(SendMessageA(PageItem(IDC_CURRENT_USER), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(PageItem(IDC_ALL_USERS), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(FolderPageTest, ShowsTheDestinationAsAPathWithItsAmpersandsAndBothEnds) {
    // With its 150 filler letters this path has 169 characters: long for the control, but still
    // below MAX_PATH. The window text stays whole, since the ellipsis style affects only the
    // drawing.
    g_setup.installFolder = "D:\\R&D\\" + std::string(150, 'x') + "\\Quillshot 6";
    OpenFolderPage();
    HWND folder = PageItem(IDC_FOLDER);
    EXPECT_EQ(Text(folder), g_setup.installFolder);
    const LONG style = GetWindowLongA(folder, GWL_STYLE);
    EXPECT_NE(style & SS_NOPREFIX, 0) << "an \"&\" is shown, not taken for a mnemonic";
    // The ellipsis styles share a field of two bits, and SS_WORDELLIPSIS contains the bit of
    // SS_PATHELLIPSIS. The masked field is therefore compared as a whole; a test of the one bit
    // would accept either style.
    EXPECT_EQ(style & SS_ELLIPSISMASK, SS_PATHELLIPSIS) << "a long path keeps its drive and name";
}

TEST_F(FolderPageTest, StoresTheModeWhenLeftInEitherDirection) {
    OpenFolderPage();
    ClickPage(IDC_ALL_USERS);
    EXPECT_FALSE(g_setup.allUsers) << "the radio buttons change nothing by themselves";
    Click(IDC_BACK);
    EXPECT_TRUE(g_setup.allUsers);
    Click(IDOK);
    EXPECT_EQ(SendMessageA(PageItem(IDC_ALL_USERS), BM_GETCHECK, 0, 0), BST_CHECKED);
    ClickPage(IDC_CURRENT_USER);
    Click(IDOK);
    EXPECT_EQ(PageName(), "group");
    EXPECT_FALSE(g_setup.allUsers);
    Click(IDC_BACK);
    EXPECT_EQ(SendMessageA(PageItem(IDC_CURRENT_USER), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(FolderPageTest, AsksTheBrowserToPreselectTheDestinationWhileItExists) {
    // Without this precondition, destinationExisted below would not show that the page made the
    // folder itself.
    ASSERT_FALSE(FileExists(g_setup.installFolder));  // its parent exists
    OpenFolderPage();
    WillChoose("cancel");
    ClickPage(IDC_BROWSE);
    EXPECT_EQ(request_.owner, Page());
    EXPECT_FALSE(request_.rooted);
    EXPECT_TRUE(request_.hasDisplayBuffer);
    EXPECT_EQ(request_.title, "Select the folder where where Quillshot should be installed.");
    EXPECT_EQ(request_.flags, 0x71u);
    EXPECT_EQ(request_.callback, &CFolderDlg::BrowseCallback);
    EXPECT_EQ(request_.param, 0);
    EXPECT_TRUE(request_.destinationExisted);
    EXPECT_FALSE(FileExists(g_setup.installFolder)) << "made for the browser only";

    // A destination with something in it is never removed.
    CreateDirectoryA(g_setup.installFolder.c_str(), nullptr);
    WriteFile(g_setup.installFolder + "\\notes.txt", "mine");
    // The answer given by WillChoose is still in place, so this Browse is cancelled too, now with
    // a destination that is not empty.
    ClickPage(IDC_BROWSE);
    EXPECT_TRUE(FileExists(g_setup.installFolder + "\\notes.txt"));
}

// The cases run in order on one open page, so the destination left by one case is the starting
// point of the next. An empty folder, or one with Qshot6.exe, becomes the destination itself; one
// with other contents gets "\Quillshot 6" added; one with Qshot.exe or Qshot5.exe is refused, even
// beside Qshot6.exe.
TEST_F(FolderPageTest, TakesAChosenFolderByWhatItHolds) {
    struct Case {
        const char* name;
        std::string chosen;            // "cancel" and "computer" for the browser's other answers
        std::function<void()> during;  // what the person does in the browser
        std::string expected;          // the destination afterwards; empty: unchanged
        bool refused;                  // string 14
        // False for a folder that was empty when taken: it is now the destination, and is expected
        // to be off the disk again until the installation makes it.
        bool chosenRemains;
    };
    const std::string made = packageFolder_ + "\\Made in the browser";
    const Case cases[] = {
        {"empty folder", Folder("Empty"), {}, packageFolder_ + "\\Empty", false, false},
        {"folder made in the browser", made, [made] { CreateDirectoryA(made.c_str(), nullptr); },
         made, false, false},
        {"folder with other things",
         Folder("Tools", {"a.txt"}),
         {},
         packageFolder_ + "\\Tools\\Quillshot 6",
         false,
         true},
        {"folder with a hidden file only", Folder("Hidden"),
         [this] {
             // The folder is still empty when the table is built, and the file appears while the
             // browser is open. The case passes only if the page looks into the folder after the
             // browser has returned and counts hidden files.
             std::string file = packageFolder_ + "\\Hidden\\desktop.ini";
             WriteFile(file, "x");
             SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_HIDDEN);
         },
         packageFolder_ + "\\Hidden\\Quillshot 6", false, true},
        {"earlier installation",
         Folder("Q6", {"Qshot6.exe", "Qshot6.ini"}),
         {},
         packageFolder_ + "\\Q6",
         false,
         true},
        {"version 4", Folder("Old4", {"Qshot.exe"}), {}, "", true, true},
        {"version 5 beside 6", Folder("Old5", {"Qshot5.exe", "Qshot6.exe"}), {}, "", true, true},
        {"drive root", "C:\\", {}, "C:\\Quillshot 6", false, true},
        {"cancelled", "cancel", {}, "", false, true},
        {"not a folder of the file system", "computer", {}, "", false, true},
    };
    OpenFolderPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case. After "earlier installation" the destination is the Q6 folder,
        // so both refused cases must leave Q6; after the drive root, the last two cases must leave
        // "C:\Quillshot 6".
        const std::string before = g_setup.installFolder;
        // Shown() keeps the messages of earlier cases, so a case is judged by how many it adds:
        // one if refused, otherwise none.
        const size_t messages = Shown().size();
        WillChoose(c.chosen, c.during);
        ClickPage(IDC_BROWSE);
        const std::string expected = c.expected.empty() ? before : c.expected;
        EXPECT_EQ(g_setup.installFolder, expected);
        EXPECT_EQ(Text(PageItem(IDC_FOLDER)), expected);
        auto shown = Shown();
        ASSERT_EQ(shown.size(), messages + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(shown.back().text, kOldVersionMessage);
            EXPECT_EQ(shown.back().type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        }
        if (c.chosen != "cancel" && c.chosen != "computer") {
            EXPECT_EQ(FileExists(c.chosen), c.chosenRemains);
        }
        // Checked in each pass, since the case after "Tools" opens the browser with this folder as
        // the destination; a folder made for that must be gone again.
        EXPECT_FALSE(FileExists(packageFolder_ + "\\Tools\\Quillshot 6"))
            << "made only by installing";
    }
}

TEST_F(FolderPageTest, HintsAtAPreviousCopyOnlyWhenSetupFoundOne) {
    const std::string earlier = Folder("Earlier", {"Qshot6.exe"});
    const std::string other = Folder("Other");
    const std::string old = Folder("Old", {"Qshot5.exe"});
    // Both values have to be in place before the page opens, because the first hint is checked
    // before any Browse.
    g_setup.freshInstall = false;
    g_setup.installFolder = earlier;
    OpenFolderPage();
    EXPECT_EQ(Text(PageItem(IDC_FOLDER_HINT)), kPreviousCopyHint);

    // Within this test the name hides the harness's Step() method.
    struct Step {
        std::string chosen;
        const char* hint;
    };
    // The order matters: the refused step proves that the hint stays only because the step before
    // it brought the previous-copy hint back. Straight after the first step, the hint to stay
    // would be kHint.
    const Step steps[] = {
        {other, kHint},                // empty: taken, and nothing of the product in it
        {earlier, kPreviousCopyHint},  // back to the earlier installation
        {old, kPreviousCopyHint},      // refused: destination and hint stay
    };
    for (const Step& step : steps) {
        WillChoose(step.chosen);
        ClickPage(IDC_BROWSE);
        EXPECT_EQ(Text(PageItem(IDC_FOLDER_HINT)), step.hint) << step.chosen;
    }
    EXPECT_EQ(g_setup.installFolder, earlier);
}

TEST_F(FolderPageTest, NeverHintsAtAPreviousCopyOnAFreshInstallation) {
    g_setup.freshInstall = true;
    // The folder does hold Qshot6.exe, so freshInstall alone keeps the previous-copy hint away,
    // both on opening and after the same folder is chosen again.
    g_setup.installFolder = Folder("Earlier", {"Qshot6.exe"});
    OpenFolderPage();
    EXPECT_EQ(Text(PageItem(IDC_FOLDER_HINT)), kHint);
    WillChoose(g_setup.installFolder);
    ClickPage(IDC_BROWSE);
    EXPECT_EQ(Text(PageItem(IDC_FOLDER_HINT)), kHint);
}

// The shell's own browser, driven through its window: the Browse button's
// command runs in the frame's thread, which the browser's dialog then holds.
class RealBrowserTest : public FolderPageTest {
  protected:
    RealBrowserTest() { folderBrowser_ = SHBrowseForFolderA; }

    // Presses Browse and waits for the browser.
    HWND OpenBrowser() {
        // Posted, not sent: the click does not return until the browser closes, and a sent message
        // would hold the test for that long.
        PostMessageA(PageItem(IDC_BROWSE), BM_CLICK, 0, 0);
        HWND browser = nullptr;
        WaitUntil([&] {
            // Found by the dialog class and the English caption. Waiting until it is visible as
            // well keeps a test from reading a browser that is still being set up.
            browser = FindWindowA("#32770", "Browse for Folder");
            return browser != nullptr && IsWindowVisible(browser);
        });
        return browser;
    }
    static HWND FolderEntry(HWND browser) {
        return FindWindowExA(browser, nullptr, "Edit", nullptr);
    }
    // Looks at the browser's direct children only; text in deeper windows is not found.
    static bool ShowsText(HWND browser, const std::string& text) {
        for (HWND child = GetWindow(browser, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (Text(child) == text && IsWindowVisible(child)) return true;
        }
        return false;
    }
};

TEST_F(RealBrowserTest, PreselectsTheDestinationAndReturnsTheChosenFolder) {
    // A folder with things in it, among them a folder: this Wine's browser
    // selects a folder only where its tree shows it with children. It sits at
    // the top of drive C:, since this browser does not always reach into the
    // temporary folder while other test programs work in it.
    const std::string chosen = "C:\\qs-browse-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(chosen.c_str(), nullptr);
    CreateDirectoryA((chosen + "\\Plugins").c_str(), nullptr);
    WriteFile(chosen + "\\readme.txt", "x");
    // A destructor does the clean-up, so the folder also goes when an ASSERT leaves the test
    // early.
    struct Remove {
        std::string path;
        ~Remove() { RemoveTree(path); }
    } remove{chosen};
    g_setup.installFolder = chosen;
    OpenFolderPage();
    HWND browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(ShowsText(browser, "Select the folder where where Quillshot should be installed."));
    HWND entry = FolderEntry(browser);
    ASSERT_NE(entry, nullptr) << "the browser has its edit box";
    // substr(3) drops "C:\": for "C:\qs-browse-1234" the box is to hold "qs-browse-1234".
    EXPECT_EQ(Text(entry), chosen.substr(3)) << "the destination is pre-selected";

    // OK without touching the tree takes the pre-selected folder. It has contents but no file of
    // the product, so "\Quillshot 6" is added to it.
    PostMessageA(browser, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(browser); }));
    EXPECT_EQ(Step(), CSetupDlg::kFolderStep);
    EXPECT_EQ(g_setup.installFolder, chosen + "\\Quillshot 6");
    EXPECT_EQ(Text(PageItem(IDC_FOLDER)), chosen + "\\Quillshot 6");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RealBrowserTest, CancelChangesNothingAndRemovesTheFolderMadeForIt) {
    const std::string before = g_setup.installFolder;
    ASSERT_FALSE(FileExists(before));
    OpenFolderPage();
    HWND browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(FileExists(before)) << "made so that the browser can select it";
    PostMessageA(browser, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(browser); }));
    EXPECT_EQ(Step(), CSetupDlg::kFolderStep);
    EXPECT_EQ(g_setup.installFolder, before);
    EXPECT_FALSE(FileExists(before));
    EXPECT_TRUE(Shown().empty());
}

// A window that keeps the messages the callback sends it.
struct BrowserStandIn {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == BFFM_SETSELECTIONA) {
            // The path is copied at once, since the sender's buffer need not outlive the message.
            selections.push_back({wParam, reinterpret_cast<const char*>(lParam)});
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    static inline std::vector<std::pair<WPARAM, std::string>> selections;
};

TEST_F(WizardTest, BrowseCallbackSelectsTheDestinationAndKeepsTheBrowserOpenOnABadName) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = BrowserStandIn::Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QsBrowserStandIn";
    // The result is not checked: when the test is repeated in one process the class is already
    // registered, and the window can still be made.
    RegisterClassA(&windowClass);
    HWND browser = CreateWindowA("QsBrowserStandIn", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(browser, nullptr);
    BrowserStandIn::selections.clear();

    EXPECT_EQ(CFolderDlg::BrowseCallback(browser, BFFM_INITIALIZED, 0, 0), 0);
    ASSERT_EQ(BrowserStandIn::selections.size(), 1u);
    // TRUE tells the browser that lParam is a path; FALSE would mean an item list.
    EXPECT_EQ(BrowserStandIn::selections[0].first, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(BrowserStandIn::selections[0].second, g_setup.installFolder);
    EXPECT_TRUE(Shown().empty());

    static const char typed[] = "Q:\\no such";
    // After a failed validation, a result other than 0 keeps the browser open, and 0 would close
    // it.
    EXPECT_EQ(CFolderDlg::BrowseCallback(browser, BFFM_VALIDATEFAILEDA,
                                         reinterpret_cast<LPARAM>(typed), 0),
              1);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text,
              "You have entered and invalid folder name. Please correct.\nIf you want to create a "
              "new folder, select its parent folder in the list and click \"Make New Foilder\" "
              "button.");
    EXPECT_EQ(Shown()[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));

    EXPECT_EQ(CFolderDlg::BrowseCallback(browser, BFFM_SELCHANGED, 0, 0), 0);
    EXPECT_EQ(BrowserStandIn::selections.size(), 1u);
    EXPECT_EQ(Shown().size(), 1u);
    DestroyWindow(browser);
}

TEST_F(WizardTest, CountFolderEntriesCountsFilesAndFoldersHiddenOnesToo) {
    ScratchFolder folder;
    EXPECT_EQ(CFolderDlg::CountFolderEntries(folder.Path()), 0u);
    EXPECT_EQ(CFolderDlg::CountFolderEntries(folder / "missing"), 0u);
    WriteFile(folder / "a.txt", "a");
    WriteFile(folder / "hidden.txt", "h");
    SetFileAttributesA((folder / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    CreateDirectoryA((folder / "sub").c_str(), nullptr);
    WriteFile(folder / "sub\\inner.txt", "i");  // not counted: one level only
    // a.txt, hidden.txt and sub make three; the "." and ".." entries of a directory listing are
    // not counted.
    EXPECT_EQ(CFolderDlg::CountFolderEntries(folder.Path()), 3u);
    EXPECT_EQ(CFolderDlg::CountFolderEntries(folder.Path() + "\\"), 3u);
}

}  // namespace
}  // namespace qs::test
