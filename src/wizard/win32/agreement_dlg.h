// The licence-agreement page: the text of agreement.txt in a read-only box.
// The frame makes it an agreement: its buttons read "Yes" and "No".
#pragma once

#include <cstddef>
#include <string>

#include "ui/win32/dialog.h"

namespace qs {

// The file is read from the current folder, the package folder that setup was
// started from.
constexpr char kAgreementFile[] = "agreement.txt";

// An agreement is a few hundred kilobytes at most. A file beyond this is not
// one (a damaged or mistaken package): the page shows it up to here, so that
// setup neither runs out of memory nor stops responding while the text box
// lays out the rest.
constexpr size_t kMaxAgreementBytes = 4 * 1024 * 1024;

// The file's bytes as they are, up to kMaxAgreementBytes; empty when it cannot
// be read.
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
