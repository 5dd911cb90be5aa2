#include "wizard/win32/group_dlg.h"

#include "base/core/product_keys.h"
#include "base/core/string_ids.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/registry.h"
#include "base/win32/setup_globals.h"
#include "ui/win32/message_box.h"
#include "wizard/core/wizard_ids.h"
#include "wizard/core/wizard_rules.h"

namespace qs {
namespace {

// Lower case as the ANSI code page has it, accented and double-byte letters
// included.
std::string LowerAnsi(std::string_view text) {
    std::string lower(text);
    if (!lower.empty()) CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    return lower;
}

}  // namespace

CGroupDlg::CGroupDlg() : CDialog(IDD_GROUP) {}

void CGroupDlg::DoDataExchange(CDataExchange& dx) {
    dx.Control(IDC_GROUP, m_editGroup);
    dx.Check(IDC_AUTO_START, m_bAutoStart);
    dx.Check(IDC_DESKTOP_ICON, m_bDesktopIcon);
    dx.Text(IDC_GROUP, m_strGroup);
}

bool CGroupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_bAutoStart = g_setup.autoStart ? 1 : 0;
    m_bDesktopIcon = g_setup.desktopIcon ? 1 : 0;
    m_strGroup = g_setup.programGroup;
    UpdateData(false);
    return true;
}

bool CGroupDlg::DestroyWindow() {
    if (!UpdateData(true)) return false;
    m_strGroup = TrimBlanks(m_strGroup);
    if (!IsGroupNameLongEnough(m_strGroup)) {
        (void)AfxMessageBox(IDS_GROUP_TOO_SHORT, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Shortcuts in a group named like a startup folder would start with Windows.
    const std::string lowerGroup = LowerAnsi(m_strGroup);
    // The Startup folders whose shortcuts Windows starts: the user's and
    // everyone's.
    for (const bool allUsers : {false, true}) {
        std::string path = ReadShellFolder(allUsers, &ShellFolderNames::startup);
        if (IsStartupFolderName(lowerGroup, LowerAnsi(LastPathPart(path, AnsiLeadBytes())))) {
            (void)AfxMessageBox(IDS_GROUP_IS_STARTUP, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    g_setup.autoStart = m_bAutoStart != 0;
    g_setup.desktopIcon = m_bDesktopIcon != 0;
    g_setup.programGroup = m_strGroup;
    return CDialog::DestroyWindow();
}

}  // namespace qs
