// The install-mode and folder page: for the current user or for all users,
// and the destination folder, chosen through the shell's folder browser.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <cstddef>
#include <string>

#include "ui/win32/dialog.h"

namespace qs {

class CFolderDlg : public CDialog {
  public:
    CFolderDlg();

    // Stores the install mode; never refuses.
    bool DestroyWindow() override;

    void OnBrowse();
    void UpdateFolderHint();
    static size_t CountFolderEntries(const std::string& folder);
    static int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM param, LPARAM data);

    std::string m_strInfo;  // the template's hint, shown when string 19 does not apply
    CWnd m_wndFolder;
    int m_nInstallMode = -1;  // 0 current user, 1 all users

  protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
};

}  // namespace qs
