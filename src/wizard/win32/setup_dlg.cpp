#include "wizard/win32/setup_dlg.h"

#include <commctrl.h>

#include <atomic>
#include <cstdlib>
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
#include "wizard/core/side_picture.h"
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

// The gap between the side picture and the page, and the agreement's place in
// the frame, in pixels at 100 %.
constexpr int kPageGap = 4;
constexpr int kAgreementPlace = 4;

// The points of every template's font (wizard.rc): the frame makes the font
// that the dialog manager made for them again for the DPI of its monitor.
constexpr int kTemplatePoints = 8;

// The side picture as the template shows it at 100 %, unless its frame is
// more than this many pixels off its size.
constexpr int kPictureSlack = 2;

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

// The larger side picture resampled to the size, as a bitmap of 24 bits a
// pixel; none when it cannot be made.
HBITMAP MakeSidePicture(int width, int height) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HBITMAP large =
        static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(IDB_SIDE_PICTURE_LARGE),
                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (large == nullptr) return nullptr;
    BITMAP drawn = {};
    GetObjectA(large, sizeof drawn, &drawn);
    Picture source{drawn.bmWidth, drawn.bmHeight, {}};
    if (source.width <= 0 || source.height <= 0 || source.width > kMaxPictureSide ||
        source.height > kMaxPictureSide) {
        DeleteObject(large);
        return nullptr;
    }
    source.pixels.resize(static_cast<size_t>(source.width) * source.height);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = source.width;
    format.bmiHeader.biHeight = -source.height;  // from the top
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, large, 0, static_cast<UINT>(source.height),
                               source.pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(large);
    if (rows != source.height) return nullptr;
    for (uint32_t& pixel : source.pixels) pixel &= 0xFFFFFFu;

    const Picture scaled = ScalePicture(source, width, height);
    if (scaled.pixels.empty()) return nullptr;
    // 24 bits, no alpha: the static control shows such a bitmap as it is.
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (picture == nullptr || bits == nullptr) return picture;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    auto* row = static_cast<unsigned char*>(bits);
    for (int y = 0; y < height; ++y, row += stride) {
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = scaled.pixels[static_cast<size_t>(y) * width + x];
            row[x * 3] = static_cast<unsigned char>(pixel);
            row[x * 3 + 1] = static_cast<unsigned char>(pixel >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(pixel >> 16);
        }
    }
    return picture;
}

}  // namespace

CStartDlg::CStartDlg() : CDialog(IDD_START) {}

CSetupDlg::CSetupDlg(CWinApp* app) : CDialog(IDD_SETUP), m_pApp(app) {}

CSetupDlg::~CSetupDlg() {
    if (m_pApp != nullptr && m_pApp->m_hMainWnd != nullptr && !IsWindow(m_pApp->m_hMainWnd))
        m_pApp->m_hMainWnd = nullptr;
    // The window and its controls are gone by now: a modal run ends with them.
    if (m_hFont != nullptr) DeleteObject(m_hFont);
    if (m_hPicture != nullptr) DeleteObject(m_hPicture);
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
    m_frameLayout.Capture(m_hWnd);
    m_units = m_frameLayout.CapturedUnits();
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(m_hWnd, WM_GETFONT, 0, 0)),
               sizeof m_templateFont, &m_templateFont);
    m_nTemplateDpi = WindowDpi(m_hWnd);
    LayOutAt(m_nTemplateDpi, nullptr);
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

bool CSetupDlg::OnDpiChanged(UINT dpi, const RECT& suggested) {
    LayOutAt(dpi, &suggested);
    return true;
}

// The frame and its page as the dialog manager would lay them out at the DPI,
// in the templates' font made for it, at the place that Windows suggests (or
// where the frame is); the side picture made for its new frame.
void CSetupDlg::LayOutAt(UINT dpi, const RECT* suggested) {
    HFONT font = CreateFontAt(m_templateFont, kTemplatePoints, dpi);
    const BaseUnits units = BaseUnitsOf(font);
    if (font == nullptr || units.x <= 0 || units.y <= 0) {
        if (font != nullptr) DeleteObject(font);
        return;  // laid out as it is
    }
    m_nDpi = dpi;
    RECT now;
    GetWindowRect(m_hWnd, &now);
    const POINT at =
        suggested != nullptr ? POINT{suggested->left, suggested->top} : POINT{now.left, now.top};
    if (dpi == m_nTemplateDpi && m_hFont != nullptr) {
        // Back where the dialog manager laid the frame out: as it made it.
        DeleteObject(font);
        m_frameLayout.Restore(m_hWnd);
        const SIZE size = WindowSizeFor(m_hWnd, m_frameLayout.CapturedClientSize());
        SetWindowPos(m_hWnd, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        if (m_pPage != nullptr && m_pPage->m_hWnd != nullptr) {
            m_pageLayout.Restore(m_pPage->m_hWnd);
            PlacePage();
        }
        DeleteObject(m_hFont);
        m_hFont = nullptr;
        m_units = m_frameLayout.CapturedUnits();
        FitSidePicture();
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return;
    }
    if (m_hFont == nullptr && (dpi == m_nTemplateDpi || units == m_frameLayout.CapturedUnits())) {
        // What the dialog manager made is right for this DPI.
        DeleteObject(font);
        if (suggested != nullptr)
            SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        FitSidePicture();
        return;
    }
    m_frameLayout.Apply(m_hWnd, font, units);
    const SIZE size = WindowSizeFor(m_hWnd, m_frameLayout.ClientSize(units));
    SetWindowPos(m_hWnd, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    HFONT previous = m_hFont;
    m_hFont = font;
    m_units = units;
    if (m_pPage != nullptr && m_pPage->m_hWnd != nullptr) {
        m_pageLayout.Apply(m_pPage->m_hWnd, m_hFont, m_units);
        PlacePage();
    }
    if (previous != nullptr) DeleteObject(previous);
    FitSidePicture();
    if (m_pShown != nullptr && m_pPage != nullptr) {
        HWND line = GetDlgItem(m_pPage->m_hWnd, IDC_PLACING);
        SetWindowTextA(line, FittedText(line, m_strPlacing).c_str());
    }
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// A page just made, laid out as the frame is.
void CSetupDlg::LayOutPage() {
    m_pageLayout.Capture(m_pPage->m_hWnd);
    if (m_hFont != nullptr) m_pageLayout.Apply(m_pPage->m_hWnd, m_hFont, m_units);
}

// The agreement in the picture's place, every other page beside the picture,
// at the top of the sibling order.
void CSetupDlg::PlacePage() {
    const int dpi = static_cast<int>(m_nDpi != 0 ? m_nDpi : 96);
    if (m_nPage == kAgreementStep) {
        const int place = PixelsAt(kAgreementPlace, dpi);
        SetWindowPos(m_pPage->m_hWnd, HWND_TOP, place, place, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    RECT picture;
    GetWindowRect(m_wndPicture.m_hWnd, &picture);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&picture), 2);
    SetWindowPos(m_pPage->m_hWnd, HWND_TOP, picture.right + PixelsAt(kPageGap, dpi), picture.top, 0,
                 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

// The picture drawn at 100 % where its frame has that size, else the larger
// one resampled to the frame.
void CSetupDlg::FitSidePicture() {
    RECT frame;
    GetClientRect(m_wndPicture.m_hWnd, &frame);
    const bool hundred = std::abs(frame.right - kSidePictureWidth) <= kPictureSlack &&
                         std::abs(frame.bottom - kSidePictureHeight) <= kPictureSlack;
    HBITMAP picture = nullptr;
    if (hundred) {
        if (m_hPicture == nullptr) return;  // the template's own
        picture = static_cast<HBITMAP>(LoadImageA(
            GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_SIDE_PICTURE), IMAGE_BITMAP, 0, 0, 0));
    } else {
        picture = MakeSidePicture(frame.right, frame.bottom);
    }
    if (picture == nullptr) return;
    auto previous = reinterpret_cast<HBITMAP>(SendMessageA(
        m_wndPicture.m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
    // The template's picture or the last one made here: nothing shows it now.
    if (previous != nullptr && previous != picture) DeleteObject(previous);
    m_hPicture = picture;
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
    if (!m_pPage->Create(m_hWnd)) return;
    LayOutPage();
    // The agreement has placed and shown itself, at 100 %.
    if (m_nPage == kAgreementStep) PlacePage();
}

void CSetupDlg::ShowCommonPage() {
    SetText(m_strTitle);
    m_wndPicture.Show(true);
    m_btnNext.Enable(true);
    GotoDlgCtrl(m_btnNext.m_hWnd);
    PlacePage();
    ShowWindow(m_pPage->m_hWnd, SW_SHOW);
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
    ShowItem(page, IDC_PROGRESS, m_bShowProgress);
    ShowItem(page, IDC_PLACING, m_bShowProgress);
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
        if (m_bShowProgress) {
            m_pShown = &shown;
            SetTimer(m_hWnd, kProgressTimer, kProgressInterval, nullptr);
            RunWhileAnswering(
                [&shown] { (void)InstallProduct(shown); });  // failures: in the context
            KillTimer(m_hWnd, kProgressTimer);
            ShowProgress();
            m_pShown = nullptr;
        } else {
            RunWhileAnswering([] { (void)InstallProduct(); });
        }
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
        m_strPlacing = std::move(*name);
        HWND line = GetDlgItem(page, IDC_PLACING);
        SetWindowTextA(line, FittedText(line, m_strPlacing).c_str());
    }
}

void CSetupDlg::Finish() {
    g_setup.runAfter = IsDlgButtonChecked(m_pPage->m_hWnd, IDC_RUN_AFTER) == BST_CHECKED;
    CDialog::OnOK();
}

}  // namespace qs
