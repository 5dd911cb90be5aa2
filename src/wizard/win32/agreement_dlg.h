// The licence-agreement page: the text of agreement.txt in a read-only box.
// The frame makes it an agreement: its buttons read "Yes" and "No".
#pragma once

#include <cstddef>
#include <string>

#include "ui/win32/dialog.h"
#include "wizard/core/wizard_rules.h"

namespace qs {

// The file's text, up to kMaxAgreementBytes of it, in the process's code page:
// turned from the system's ANSI code page, or from UTF-8 when it begins with
// the UTF-8 mark; empty when it cannot be read.
std::string ReadAgreement(const char* path);

class CAgreementDlg : public CDialog {
  public:
    CAgreementDlg();

    CWnd m_editText;
    std::string m_strText;

  protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool OnInitDialog() override;
};

}  // namespace qs
