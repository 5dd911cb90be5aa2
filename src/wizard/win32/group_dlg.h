// The program-group and options page: the Start-menu group for the shortcuts,
// auto-start with Windows, and the desktop icon.
#pragma once

#include <string>

#include "ui/win32/dialog.h"

namespace qs {

class CGroupDlg : public CDialog {
  public:
    CGroupDlg();

    // Leaving the page, either way: refuses (after saying why) a name that is
    // too short or that names a startup folder; otherwise stores all three
    // choices and closes.
    bool DestroyWindow() override;

    CWnd m_editGroup;
    int m_bAutoStart = 0;
    int m_bDesktopIcon = 0;
    std::string m_strGroup;

  protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool OnInitDialog() override;
};

}  // namespace qs
