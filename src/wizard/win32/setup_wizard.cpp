#include "wizard/win32/setup_wizard.h"

#include "base/win32/effects.h"
#include "ui/win32/common_controls.h"
#include "ui/win32/win_app.h"
#include "wizard/win32/setup_dlg.h"

namespace qs {

bool RunSetupWizard() {
    if (const auto& standIn = CurrentEffects().runWizard) return standIn();
    (void)InitCommonControls();    // without them the dialogs still work, unthemed
    CSetupDlg frame(AfxGetApp());  // the application's main window while it runs
    return frame.DoModal() == IDOK;
}

}  // namespace qs
