// The welcome page: a greeting and the version about to be installed.
#pragma once

#include "ui/win32/dialog.h"

namespace qs {

class CIntoDlg : public CDialog {
  public:
    CIntoDlg();

    CWnd m_wndVersion;

  protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool OnInitDialog() override;
};

}  // namespace qs
