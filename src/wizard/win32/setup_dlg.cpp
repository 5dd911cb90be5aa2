#include "wizard/win32/setup_dlg.h"

#include <commctrl.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "base/core/string_ids.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/setup_globals.h"
#include "install/win32/install_product.h"
#include "ui/win32/answering.h"
#include "ui/win32/message_box.h"
#include "ui/win32/string_table.h"
#include "ui/win32/win_app.h"
#include "wizard/core/install_progress.h"
#include "wizard/core/install_report.h"
#include "wizard/core/wizard_ids.h"
#include "wizard/win32/agreement_dlg.h"
#include "wizard/win32/folder_dlg.h"
#include "wizard/win32/group_dlg.h"
#include "wizard/win32/into_dlg.h"

namespace qs {

// What the installation tells of its progress, on its own thread, kept for
// the frame's thread to show: the bytes are counted as they come, and the name
// of the file being placed is the latest one. The frame looks at them on a
// timer, so that telling costs the installation next to nothing, however many
// files it places.
class InstallationShown final : public InstallProgress {
  public:
    void WillPlace(uint64_t totalBytes) override { total_ = totalBytes; }
    void Placing(const std::string& relativeName) override {
        std::lock_guard<std::mutex> lock(mutex_);
        name_ = relativeName;
        ++named_;
    }
    void Placed(uint64_t bytes) override { placed_ += bytes; }

    int Position() const { return ProgressPosition(placed_, total_); }
    // The name of the file being placed, when it is another since the last
    // time it was asked.
    std::optional<std::string> NewName() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (named_ == shownNamed_) return std::nullopt;
        shownNamed_ = named_;
        return name_;
    }

  private:
    std::atomic<uint64_t> total_{0};
    std::atomic<uint64_t> placed_{0};
    std::mutex mutex_;
    std::string name_;
    uint64_t named_ = 0;
    uint64_t shownNamed_ = 0;
};

namespace {

// The gap between the side picture and the page, in pixels.
constexpr int kPageGap = 4;

// How often the progress is shown while the installation runs: often enough
// to look alive, seldom enough to cost it nothing.
constexpr UINT kProgressTimer = 1;
constexpr UINT kProgressInterval = 50;  // milliseconds

void ShowItem(HWND dialog, int id, bool show) {
    ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE);
}

// Keys and clicks given in the last moment of the installation may still wait
// in the queue. They were meant for a window that showed "please wait": an
// Enter would press Finish before anyone saw it, an Esc or Alt+F4 ask to cancel
// what is done. They go unread.
void DiscardQueuedInput() {
    struct Range {
        UINT first;
        UINT last;
    };
    constexpr Range kInput[] = {
        {WM_KEYFIRST, WM_KEYLAST},
        {WM_MOUSEFIRST, WM_MOUSELAST},
        {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},  // the caption, its close box and the frame
    };
    MSG message;
    for (const Range& range : kInput) {
        while (PeekMessageA(&message, nullptr, range.first, range.last, PM_REMOVE)) {
        }
    }
}

// Names the first file that could not be placed and the system's reason, so
// that the user can correct it and run setup again.
void ReportIncompleteInstallation(const FailureRecord& failures) {
    const IncompleteInstallationTexts texts = {LoadResString(IDS_INSTALL_INCOMPLETE),
                                               LoadResString(IDS_MORE_FAILURES),
                                               LoadResString(IDS_RUN_SETUP_AGAIN)};
    (void)AfxMessageBox(
        IncompleteInstallationMessage(texts, failures, SystemErrorText(failures.FirstError())),
        MB_OK | MB_ICONSTOP);
}

// The text as it fits the control's width in its font: cut in the middle.
std::string FittedText(HWND control, const std::string& text) {
    RECT area;
    GetClientRect(control, &area);
    HDC dc = GetDC(control);
    if (dc == nullptr) return text;
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    const auto width = [dc](std::string_view part) {
        SIZE size = {};
        GetTextExtentPoint32A(dc, part.data(), static_cast<int>(part.size()), &size);
        return static_cast<int>(size.cx);
    };
    std::string fitted = MiddleEllipsis(text, area.right - area.left, width, AnsiLeadBytes());
    if (previous != nullptr) SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return fitted;
}

}  // namespace

CStartDlg::CStartDlg() : CDialog(IDD_START) {}

CSetupDlg::CSetupDlg(CWinApp* app) : CDialog(IDD_SETUP), m_pApp(app) {}

CSetupDlg::~CSetupDlg() {
    if (m_pApp != nullptr && m_pApp->m_hMainWnd != nullptr && !IsWindow(m_pApp->m_hMainWnd))
        m_pApp->m_hMainWnd = nullptr;
}

void CSetupDlg::DoDataExchange(CDataExchange& dx) {
    dx.Control(IDCANCEL, m_btnCancel);
    dx.Control(IDC_PICTURE, m_wndPicture);
    dx.Control(IDC_BACK, m_btnBack);
    dx.Control(IDOK, m_btnNext);
}

bool CSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_pApp != nullptr) m_pApp->m_hMainWnd = m_hWnd;
    g_setup.nextButtonText = m_btnNext.GetText();
    g_setup.cancelButtonText = m_btnCancel.GetText();
    OnOK();        // the welcome page
    return false;  // Next has the focus
}

bool CSetupDlg::OnCommand(int id, int code) {
    if (id == IDC_BACK) {
        OnBack();
        return true;
    }
    return CDialog::OnCommand(id, code);
}

void CSetupDlg::OnOK() {
    // Once Finish has ended the run, a second press has nothing to finish.
    if (m_nPage < kInstallStep)
        MoveToPage(m_nPage + 1);
    else if (m_nPage == kInstallStep && !m_bInstalling)
        MoveToPage(kFinishStep);
}

void CSetupDlg::OnBack() {
    // Back exists on the agreement, folder, group and ready steps only.
    if (m_nPage >= kAgreementStep && m_nPage <= kReadyStep) MoveToPage(m_nPage - 1);
}

void CSetupDlg::OnCancel() {
    // While the installation runs, the close box, Alt+F4 and a WM_CLOSE from
    // outside are the Cancel command too: there is nothing to cancel yet, and
    // nothing is asked.
    if (m_bInstalling) return;
    if (AfxMessageBox(IDS_CONFIRM_CANCEL, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        EndDialog(IDCANCEL);
}

bool CSetupDlg::OnSetCursor(int) {
    if (!m_bInstalling) return false;
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    return true;
}

void CSetupDlg::OnTimer(UINT_PTR id) {
    if (id == kProgressTimer) ShowProgress();
}

void CSetupDlg::MoveToPage(int target) {
    // Leaving the ready page forward keeps it: installing and finishing work on it.
    if (m_pPage != nullptr && target <= kReadyStep) {
        if (!m_pPage->DestroyWindow()) return;  // the page has said why; everything stays as it is
        m_pPage.reset();
    }
    m_nPage = target;
    if (m_strTitle.empty()) m_strTitle = GetText();
    if (target != kAgreementStep) {
        m_btnNext.SetText(g_setup.nextButtonText);
        m_btnCancel.SetText(g_setup.cancelButtonText);
    }
    switch (target) {
        case kWelcomeStep:
            CreatePage(std::make_unique<CIntoDlg>());
            m_btnBack.Show(false);
            ShowCommonPage();
            break;
        case kAgreementStep:
            m_btnNext.SetText(LoadResString(IDS_YES));
            m_btnCancel.SetText(LoadResString(IDS_NO));
            m_btnBack.Show(true);
            m_wndPicture.Show(false);
            CreatePage(std::make_unique<CAgreementDlg>());  // places and shows itself
            SetText(LoadResString(IDS_ACCEPT_AGREEMENT));
            // The page takes no focus; one that was on the page just left goes
            // to the default button, so that the keyboard still works.
            if (GetFocus() == nullptr) GotoDlgCtrl(m_btnNext.m_hWnd);
            break;
        case kFolderStep:
            CreatePage(std::make_unique<CFolderDlg>());
            ShowCommonPage();
            break;
        case kGroupStep:
            CreatePage(std::make_unique<CGroupDlg>());
            ShowCommonPage();
            break;
        case kReadyStep:
            CreatePage(std::make_unique<CStartDlg>());
            ShowCommonPage();
            break;
        case kInstallStep:
            Install();
            break;
        case kFinishStep:
            Finish();
            break;
        default:
            break;
    }
}

void CSetupDlg::CreatePage(std::unique_ptr<CDialog> page) {
    m_pPage = std::move(page);
    (void)m_pPage->Create(m_hWnd);
}

void CSetupDlg::ShowCommonPage() {
    SetText(m_strTitle);
    m_wndPicture.Show(true);
    m_btnNext.Enable(true);
    GotoDlgCtrl(m_btnNext.m_hWnd);
    RECT picture;
    GetWindowRect(m_wndPicture.m_hWnd, &picture);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&picture), 2);
    SetWindowPos(m_pPage->m_hWnd, HWND_TOP, picture.right + kPageGap, picture.top, 0, 0,
                 SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CSetupDlg::Install() {
    HWND page = m_pPage->m_hWnd;
    ShowItem(page, IDC_READY, false);
    ShowItem(page, IDC_READY_HINT, false);
    ShowItem(page, IDC_PLEASE_WAIT, true);
    HWND bar = GetDlgItem(page, IDC_PROGRESS);
    SendMessageA(bar, PBM_SETRANGE32, 0, kProgressRange);
    SendMessageA(bar, PBM_SETPOS, 0, 0);
    SetDlgItemTextA(page, IDC_PLACING, "");
    ShowItem(page, IDC_PROGRESS, true);
    ShowItem(page, IDC_PLACING, true);
    // Painted before the installation starts, so that "please wait" shows at
    // once however busy the machine is.
    RedrawWindow(page, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    for (const CWnd* button : {&m_btnBack, &m_btnNext, &m_btnCancel}) {
        button->Enable(false);
        RedrawWindow(button->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));

    // The installation runs on a thread of its own, and the frame keeps
    // answering meanwhile. It alone reads and writes the setup context until
    // it is done: nothing that the frame does while it runs touches the
    // context.
    m_bInstalling = true;
    {
        InstallationShown shown;
        const BoxesOwnedBy boxes(m_hWnd);  // the shortcut writer's, modal to the frame
        m_pShown = &shown;
        SetTimer(m_hWnd, kProgressTimer, kProgressInterval, nullptr);
        RunWhileAnswering([&shown] { (void)InstallProduct(shown); });  // failures: in the context
        KillTimer(m_hWnd, kProgressTimer);
        ShowProgress();
        m_pShown = nullptr;
    }
    // Full once the installation is over, whatever it could place, before the
    // completion texts take its place.
    SendMessageA(bar, PBM_SETPOS, kProgressRange, 0);
    UpdateWindow(page);
    DiscardQueuedInput();
    m_bInstalling = false;

    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    // What failed is said before the finish page, which then claims no success
    // and offers no start of a product that may not be whole.
    const bool complete = g_setup.failures.Empty();
    if (!complete) {
        ReportIncompleteInstallation(g_setup.failures);
    } else if (g_setup.restartNeeded) {
        // Complete once Windows has restarted: the one thing the user must do
        // is said once, and the product, a mix of old and new files until
        // then, is not offered to start.
        (void)AfxMessageBox(IDS_RESTART_TO_COMPLETE, MB_OK | MB_ICONINFORMATION);
    }
    m_btnNext.Enable(true);
    m_btnNext.SetText(LoadResString(IDS_FINISH));
    ShowItem(page, IDC_PLEASE_WAIT, false);
    ShowItem(page, IDC_PROGRESS, false);
    ShowItem(page, IDC_PLACING, false);
    ShowItem(page, IDC_RUN_AFTER, complete && !g_setup.restartNeeded);
    SetDlgItemTextA(page, IDC_READY,
                    LoadResString(complete ? IDS_INSTALLED : IDS_NOT_INSTALLED).c_str());
    SetDlgItemTextA(
        page, IDC_READY_HINT,
        LoadResString(complete ? IDS_PRESS_FINISH : IDS_PRESS_FINISH_AND_RETRY).c_str());
    ShowItem(page, IDC_READY, true);
    ShowItem(page, IDC_READY_HINT, true);
    GotoDlgCtrl(m_btnNext.m_hWnd);
}

// The bar at the bytes placed so far (it never goes back), and the file being
// placed, cut in the middle to fit its line.
void CSetupDlg::ShowProgress() {
    if (m_pShown == nullptr) return;
    HWND page = m_pPage->m_hWnd;
    HWND bar = GetDlgItem(page, IDC_PROGRESS);
    const int position = m_pShown->Position();
    if (position > static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0)))
        SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    if (std::optional<std::string> name = m_pShown->NewName()) {
        HWND line = GetDlgItem(page, IDC_PLACING);
        SetWindowTextA(line, FittedText(line, *name).c_str());
    }
}

void CSetupDlg::Finish() {
    g_setup.runAfter = IsDlgButtonChecked(m_pPage->m_hWnd, IDC_RUN_AFTER) == BST_CHECKED;
    CDialog::OnOK();
}

}  // namespace qs
