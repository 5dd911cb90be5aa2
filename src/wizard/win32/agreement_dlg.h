// The licence-agreement page: the text of agreement.txt in a read-only box.
// The frame makes it an agreement: its buttons read "Yes" and "No".
#pragma once

#include <cstddef>
#include <string>

#include "ui/win32/dialog.h"

namespace qs {

// The file is read from the package folder that setup was started from, never
// from the current folder: a console or a shortcut can start setup anywhere.
constexpr char kAgreementFile[] = "agreement.txt";

// An agreement is a few hundred kilobytes at most. A larger file is a damaged
// or mistaken package: the page shows its first mebibyte, because the text box
// lays out what it is given before the page can be used (under Wine about
// 2.5 s for a mebibyte, 20 s for 4 MiB and four minutes for 50 MB, with the
// wizard not responding), and reading it whole could run a 32-bit process out
// of memory.
constexpr size_t kMaxAgreementBytes = 1024 * 1024;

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
