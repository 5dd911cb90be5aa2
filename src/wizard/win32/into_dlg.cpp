#include "wizard/win32/into_dlg.h"

#include "base/win32/setup_globals.h"
#include "wizard/core/wizard_ids.h"
#include "wizard/core/wizard_rules.h"

namespace qs {

CIntoDlg::CIntoDlg() : CDialog(IDD_INTO) {}

void CIntoDlg::DoDataExchange(CDataExchange& dx) {
    dx.Control(IDC_VERSION, m_wndVersion);
}

bool CIntoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The template holds the format, so that the text and its translations
    // live in one place.
    std::string format = m_wndVersion.GetText();
    m_wndVersion.SetText(FormatVersionText(format, g_setup.productVersion));
    return true;
}

}  // namespace qs
