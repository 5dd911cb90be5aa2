// The wizard frame: a modal dialog that shows one page at a time beside its
// side picture, moves between the pages with Back and Next, runs the
// installation from its ready page and closes with OK on Finish.
#pragma once

#include <memory>
#include <string>

#include "ui/win32/dialog.h"
#include "ui/win32/dpi_layout.h"

namespace qs {

class CWinApp;
class InstallationShown;

// The ready page. The frame drives all of its controls: it shows the ready
// texts, then "please wait", then the completion texts and "Run Quillshot".
class CStartDlg : public CDialog {
  public:
    CStartDlg();
};

class CSetupDlg : public CDialog {
  public:
    // The steps, by value of m_nPage.
    static constexpr int kWelcomeStep = 0;
    static constexpr int kAgreementStep = 1;
    static constexpr int kFolderStep = 2;
    static constexpr int kGroupStep = 3;
    static constexpr int kReadyStep = 4;
    static constexpr int kInstallStep = 5;
    static constexpr int kFinishStep = 6;

    // `app`, when given, has the frame as its main window while it runs.
    explicit CSetupDlg(CWinApp* app = nullptr);
    ~CSetupDlg() override;

    CWnd m_btnCancel;
    CWnd m_wndPicture;
    CWnd m_btnBack;
    CWnd m_btnNext;
    int m_nPage = -1;
    std::unique_ptr<CDialog> m_pPage;  // the page shown now; the frame owns it
    std::string m_strTitle;
    // Whether the installing step shows its progress (the bar and the file
    // being placed). Only the benchmark of what showing it costs turns it off.
    bool m_bShowProgress = true;

    // Goes to a step: leaves the current page (which may refuse), then shows
    // the next one or runs the installing or finishing step.
    void MoveToPage(int target);

  protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;  // Next
    void OnCancel() override;
    bool OnSetCursor(int hitTest) override;
    void OnTimer(UINT_PTR id) override;
    bool OnDpiChanged(UINT dpi, const RECT& suggested) override;

  private:
    void OnBack();
    void CreatePage(std::unique_ptr<CDialog> page);
    void ShowCommonPage();
    void Install();
    void ShowProgress();
    void Finish();
    void LayOutAt(UINT dpi, const RECT* suggested);
    void LayOutPage();
    void PlacePage();
    void FitSidePicture();

    CWinApp* m_pApp;
    bool m_bInstalling = false;
    // What the installation has told of its progress, while it runs, and the
    // name of the file being placed as it was told.
    InstallationShown* m_pShown = nullptr;
    std::string m_strPlacing;
    // The DPI the frame is laid out at, the frame's and the page's controls in
    // dialog units, and the font made for that DPI (none while the dialog
    // manager's own is right) with its base units.
    UINT m_nDpi = 0;
    UINT m_nTemplateDpi = 0;  // the DPI the dialog manager laid the frame out at
    DialogLayout m_frameLayout;
    DialogLayout m_pageLayout;
    HFONT m_hFont = nullptr;
    BaseUnits m_units;
    LOGFONTA m_templateFont = {};  // as the dialog manager made it
    // The side picture resampled to its frame; none while the picture drawn
    // at 100 % fills it.
    HBITMAP m_hPicture = nullptr;
};

}  // namespace qs
