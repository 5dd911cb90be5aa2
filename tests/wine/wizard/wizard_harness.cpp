/*
 * Runs the wizard's modal frame on a second thread while the test's thread drives it through
 * window messages and reads its state back from the controls. SetUp prepares the context, the
 * replaced effects and the frame object; Start launches the modal loop and finds its window, on
 * which the other calls depend. The message box effect records requests and hands out queued
 * answers under mutex_, because both threads touch those lists. TearDown ends a run that is still
 * open before it destroys what that run uses.
 */
#include "wizard/wizard_harness.h"

#include "base/win32/setup_globals.h"
#include "wizard/core/wizard_ids.h"

namespace qs::test {

// The buffer has one place more than the text, as GetWindowTextA also writes a terminator: "Yes"
// needs 4, 3 are reported copied, and the resize drops the rest. An empty text gives "".
std::string Text(HWND window) {
    int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

// IsWindowVisible also looks at the parents, so a control on a hidden page counts as hidden.
bool Visible(HWND window) {
    return window != nullptr && IsWindowVisible(window);
}

bool Enabled(HWND window) {
    return window != nullptr && IsWindowEnabled(window);
}

POINT PlaceInParent(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    POINT corner = {r.left, r.top};
    ScreenToClient(GetParent(window), &corner);
    return corner;
}

void WizardTest::SetUp() {
    // The context as the install driver leaves it for the wizard.
    g_setup = SetupContext{};
    g_setup.installFolder = package_ / "Program Files\\Quillshot 6";
    g_setup.sourceFolder = package_.Path();
    g_setup.programGroup = "Quillshot 6";
    g_setup.freshInstall = true;
    g_setup.productVersion = {6, 70, 2, 0};
    // Only the parent is created; the installation folder itself does not exist yet.
    CreateDirectoryA((package_ / "Program Files").c_str(), nullptr);

    packageFolder_ = package_.Path();
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    // The current folder belongs to the whole process, so it is kept for TearDown to restore.
    previousFolder_ = current;
    SetCurrentDirectoryA(packageFolder_.c_str());

    effects_.emplace(Effects{
        .messageBox =
            [this](const MessageBoxRequest& request) {
                std::lock_guard<std::mutex> lock(mutex_);
                shown_.push_back(request);
                shownOnThreads_.push_back(GetCurrentThreadId());
                // With no answer queued, a question is declined: after a single Answer(IDYES), the
                // first box gets IDYES and the second IDNO.
                if (answers_.empty()) return IDNO;
                int answer = answers_.front();
                answers_.pop_front();
                return answer;
            },
        .browseForFolder = [this](BROWSEINFOA* request) -> PIDLIST_ABSOLUTE {
            return folderBrowser_ ? folderBrowser_(request) : nullptr;
        },
        .installProduct =
            [this] {
                ++installs_;
                // A test's own procedure replaces the noting, so duringInstall_ then keeps its
                // defaults.
                if (installProcedure_)
                    installProcedure_();
                else
                    NoteFrameDuringInstall();
                return 0;
            },
    });
    frame_.emplace();
}

void WizardTest::NoteFrameDuringInstall() {
    HWND page = Page();
    duringInstall_.backEnabled = Enabled(FrameItem(IDC_BACK));
    duringInstall_.nextEnabled = Enabled(FrameItem(IDOK));
    duringInstall_.cancelEnabled = Enabled(FrameItem(IDCANCEL));
    duringInstall_.pleaseWaitShown = Visible(GetDlgItem(page, IDC_PLEASE_WAIT));
    duringInstall_.readyTextsShown =
        Visible(GetDlgItem(page, IDC_READY)) || Visible(GetDlgItem(page, IDC_READY_HINT));
    duringInstall_.onFrameThread = GetCurrentThreadId() == threadId_;
    DWORD_PTR result = 0;
    // WM_NULL does nothing by itself; a nonzero return means the frame's thread handled it within
    // five seconds instead of being blocked by the installation.
    duringInstall_.answered =
        SendMessageTimeoutA(Frame(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
    // The mouse over a button: the frame's thread sets the cursor, which this
    // thread sees while it shares that thread's input.
    AttachThreadInput(GetCurrentThreadId(), threadId_, TRUE);
    HWND next = FrameItem(IDOK);
    SendMessageA(next, WM_SETCURSOR, reinterpret_cast<WPARAM>(next),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    duringInstall_.waitCursor = GetCursor() == LoadCursorA(nullptr, IDC_WAIT);
    AttachThreadInput(GetCurrentThreadId(), threadId_, FALSE);
    // Painted before the procedure starts, however late the frame's thread
    // gets to its messages.
    duringInstall_.painted = true;
    for (HWND window : {page, GetDlgItem(page, IDC_PLEASE_WAIT), FrameItem(IDC_BACK),
                        FrameItem(IDOK), FrameItem(IDCANCEL)}) {
        if (GetUpdateRect(window, nullptr, FALSE)) duringInstall_.painted = false;
    }
}

void WizardTest::TearDown() {
    // Not joinable when Start never ran or WaitForEnd has already joined.
    if (thread_.joinable()) {
        if (!ended_) {
            // Whatever the test left open is cancelled as a person would.
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Replaces leftover answers, so an unused IDNO cannot keep the frame open.
                answers_.assign(8, IDYES);
            }
            PostMessageA(frameWindow_, WM_COMMAND, IDCANCEL, 0);
        }
        thread_.join();
    }
    // Only after the join, since the modal run uses both the frame and the effects.
    frame_.reset();
    effects_.reset();
    SetCurrentDirectoryA(previousFolder_.c_str());
}

void WizardTest::Start() {
    thread_ = std::thread([this] {
        threadId_ = GetCurrentThreadId();
        result_ = frame_->DoModal();
        // Set after result_, so whoever sees ended_ true can read the result.
        ended_ = true;
    });
    ASSERT_TRUE(WaitUntil([this] {
        if (threadId_ == 0) return false;
        EnumThreadWindows(
            threadId_,
            [](HWND window, LPARAM param) -> BOOL {
                char name[16] = {};
                GetClassNameA(window, name, sizeof name);
                // "#32770" is the system's dialog class. Only top-level windows are enumerated
                // here, so a page, being a child, is not taken for the frame.
                if (std::string(name) == "#32770" && IsWindowVisible(window)) {
                    *reinterpret_cast<HWND*>(param) = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&frameWindow_));
        // An early end also stops the wait, so a frame that never shows fails at the assertion
        // below.
        return frameWindow_ != nullptr || ended_;
    }));
    ASSERT_NE(frameWindow_, nullptr) << "the frame did not show";
}

std::optional<INT_PTR> WizardTest::WaitForEnd() {
    if (!WaitUntil([this] { return ended_.load(); })) return std::nullopt;
    // Joining is possible once per run, so call this again only after it returned nothing.
    thread_.join();
    return result_;
}

HWND WizardTest::Page() const {
    HWND child = nullptr;
    while ((child = FindWindowExA(frameWindow_, child, "#32770", nullptr)) != nullptr) {
        if (IsWindowVisible(child)) return child;
    }
    return nullptr;
}

std::string WizardTest::PageName() const {
    HWND page = Page();
    if (page == nullptr) return "";
    if (GetDlgItem(page, IDC_VERSION) != nullptr) return "welcome";
    if (GetDlgItem(page, IDC_BROWSE) != nullptr) return "folder";
    if (GetDlgItem(page, IDC_AUTO_START) != nullptr) return "group";
    // GetDlgItem finds hidden controls too, so the page is still "ready" while its texts are
    // hidden during the installation.
    if (GetDlgItem(page, IDC_READY) != nullptr) return "ready";
    if (GetDlgItem(page, IDC_AGREEMENT) != nullptr) return "agreement";
    return "unknown";
}

int WizardTest::Step() {
    // The frame's thread has handled everything sent before this returns.
    SendMessageA(frameWindow_, WM_NULL, 0, 0);
    return frame_->m_nPage;
}

void WizardTest::Click(int id) {
    HWND button = FrameItem(id);
    ASSERT_TRUE(Visible(button) && Enabled(button)) << "button " << id << " cannot be clicked";
    // Sent, so the command, including a message box it raises, is handled before this returns;
    // queue the answer first.
    SendMessageA(button, BM_CLICK, 0, 0);
}

void WizardTest::ClickPage(int id) {
    HWND button = PageItem(id);
    ASSERT_TRUE(Visible(button) && Enabled(button)) << "control " << id << " cannot be clicked";
    SendMessageA(button, BM_CLICK, 0, 0);
}

HWND WizardTest::Focus() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // GetFocus would report the calling thread's own focus, not the wizard's.
    if (!GetGUIThreadInfo(threadId_, &info)) return nullptr;
    return info.hwndFocus;
}

void WizardTest::Press(UINT key, const std::function<bool()>& done) {
    HWND target = Focus();
    // Posted, because only messages taken from the queue pass through the dialog manager's key
    // handling; hence the wait for `done`.
    PostMessageA(target != nullptr ? target : frameWindow_, WM_KEYDOWN, key, 1);
    ASSERT_TRUE(WaitUntil(done)) << "key " << key << " had no effect";
}

void WizardTest::SetPageText(int id, const std::string& text) {
    SendMessageA(PageItem(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void WizardTest::SetPageCheck(int id, bool checked) {
    // Clicks only when the state differs, as a click on a box already as wanted would flip it.
    if ((SendMessageA(PageItem(id), BM_GETCHECK, 0, 0) == BST_CHECKED) != checked) ClickPage(id);
}

std::vector<MessageBoxRequest> WizardTest::Shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy made under the lock, which later boxes do not change.
    return shown_;
}

std::vector<DWORD> WizardTest::ShownOnThreads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shownOnThreads_;
}

void WizardTest::Answer(int answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
}

}  // namespace qs::test
