#include "wizard/win32/agreement_dlg.h"

#include <algorithm>

#include "base/win32/ansi_code_page.h"
#include "base/win32/code_pages.h"
#include "base/win32/handles.h"
#include "base/win32/setup_globals.h"
#include "log/core/line_encoding.h"
#include "wizard/core/wizard_ids.h"

namespace qs {
namespace {

// The page's place in the frame, in pixels: where the side picture would be.
constexpr int kPageLeft = 4;
constexpr int kPageTop = 4;

}  // namespace

std::string ReadAgreement(const char* path) {
    UniqueFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) return {};
    size_t wanted = static_cast<size_t>(std::min<unsigned long long>(
        static_cast<unsigned long long>(size.QuadPart), kMaxAgreementBytes));
    std::string text(wanted, '\0');
    size_t got = 0;
    while (got < wanted) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), text.data() + got, static_cast<DWORD>(wanted - got), &read,
                      nullptr) ||
            read == 0) {
            break;  // a file that shrank while it was read is shown as far as it went
        }
        got += read;
    }
    text.resize(got);
    // The publisher wrote it in the code page of the users' Windows, or in
    // UTF-8 with its mark.
    if (IsUtf8File(text))
        return TextToShow(std::string_view(text).substr(kUtf8Mark.size()), CP_UTF8);
    return TextToShow(text, SystemAnsiCodePage());
}

CAgreementDlg::CAgreementDlg() : CDialog(IDD_AGREEMENT) {}

void CAgreementDlg::DoDataExchange(CDataExchange& dx) {
    dx.Control(IDC_AGREEMENT, m_editText);
    dx.Text(IDC_AGREEMENT, m_strText);
}

bool CAgreementDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    LeaveDialogKeysToDialog(m_editText.m_hWnd);
    m_strText = ReadAgreement(JoinPath(g_setup.sourceFolder, kAgreementFile).c_str());
    UpdateData(false);
    // From the first line, with nothing selected.
    SendMessageA(m_editText.m_hWnd, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    SendMessageA(m_editText.m_hWnd, EM_SCROLLCARET, 0, 0);
    SetWindowPos(m_hWnd, HWND_TOP, kPageLeft, kPageTop, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    UpdateData(false);
    return false;  // no control of the page takes the focus
}

}  // namespace qs
