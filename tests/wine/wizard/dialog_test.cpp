// The dialog layer under the wizard: data exchange in both directions, the
// binding of object and window, and handlers that throw.
#include "ui/win32/dialog.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/core/text.h"
#include "ui/win32/common_controls.h"
#include "wizard/core/wizard_ids.h"

namespace qs::test {
namespace {

// A hidden window to hold the pages, which are child dialogs.
class Parent {
  public:
    Parent()
        : window_(CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr)) {}
    ~Parent() { DestroyWindow(window_); }
    HWND Get() const { return window_; }

  private:
    HWND window_;
};

// The group page's template with members of every kind of exchange.
class ExchangeDlg : public CDialog {
  public:
    ExchangeDlg() : CDialog(IDD_GROUP) {}
    CWnd edit;
    int autoStart = 0;
    int desktopIcon = 0;
    std::string group;
    int missingId = 0;  // non-zero: exchange a control the template lacks

  protected:
    void DoDataExchange(CDataExchange& dx) override {
        dx.Control(IDC_GROUP, edit);
        dx.Check(IDC_AUTO_START, autoStart);
        dx.Check(IDC_DESKTOP_ICON, desktopIcon);
        dx.Text(IDC_GROUP, group);
        if (missingId != 0) dx.Text(missingId, group);
    }
};

TEST(DataExchange, MovesValuesBothWaysAndFailsOnAMissingControl) {
    Parent parent;
    ExchangeDlg dialog;
    ASSERT_TRUE(dialog.Create(parent.Get()));
    EXPECT_FALSE(dialog.IsVisible()) << "pages are created hidden";
    EXPECT_EQ(dialog.edit.m_hWnd, GetDlgItem(dialog.m_hWnd, IDC_GROUP));

    dialog.autoStart = 1;
    dialog.group = std::string(2000, 'g');  // no length limit of its own
    ASSERT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(IsDlgButtonChecked(dialog.m_hWnd, IDC_AUTO_START), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog.m_hWnd, IDC_DESKTOP_ICON), BST_UNCHECKED);

    SetDlgItemTextA(dialog.m_hWnd, IDC_GROUP, "Typed");
    CheckDlgButton(dialog.m_hWnd, IDC_AUTO_START, BST_UNCHECKED);
    CheckDlgButton(dialog.m_hWnd, IDC_DESKTOP_ICON, BST_CHECKED);
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.group, "Typed");
    EXPECT_EQ(dialog.autoStart, 0);
    EXPECT_EQ(dialog.desktopIcon, 1);

    dialog.missingId = 4242;
    EXPECT_FALSE(dialog.UpdateData(true));
}

class RadioDlg : public CDialog {
  public:
    RadioDlg() : CDialog(IDD_FOLDER) {}
    int mode = -1;

  protected:
    void DoDataExchange(CDataExchange& dx) override { dx.Radio(IDC_CURRENT_USER, mode); }
};

TEST(DataExchange, ARadioGroupIsTheIndexOfItsChosenButton) {
    Parent parent;
    RadioDlg dialog;
    ASSERT_TRUE(dialog.Create(parent.Get()));
    for (int mode : {1, 0, -1}) {
        dialog.mode = mode;
        ASSERT_TRUE(dialog.UpdateData(false));
        EXPECT_EQ(IsDlgButtonChecked(dialog.m_hWnd, IDC_CURRENT_USER) == BST_CHECKED, mode == 0);
        EXPECT_EQ(IsDlgButtonChecked(dialog.m_hWnd, IDC_ALL_USERS) == BST_CHECKED, mode == 1);
        dialog.mode = 7;
        ASSERT_TRUE(dialog.UpdateData(true));
        EXPECT_EQ(dialog.mode, mode);
    }
}

class ThrowingDlg : public CDialog {
  public:
    ThrowingDlg() : CDialog(IDD_START) {}
    int commands = 0;

  protected:
    bool OnCommand(int id, int code) override {
        ++commands;
        if (id == 4242) throw std::runtime_error("out of luck");
        return CDialog::OnCommand(id, code);
    }
};

TEST(CDialog, AHandlerThatThrowsHasNotHandledItsMessage) {
    Parent parent;
    ThrowingDlg dialog;
    ASSERT_TRUE(dialog.Create(parent.Get()));
    EXPECT_EQ(SendMessageA(dialog.m_hWnd, WM_COMMAND, 4242, 0), 0);
    EXPECT_TRUE(IsWindow(dialog.m_hWnd));
    SendMessageA(dialog.m_hWnd, WM_COMMAND, 4343, 0);
    EXPECT_EQ(dialog.commands, 2) << "the dialog goes on working";
}

TEST(CDialog, LetsGoOfItsWindowWhenEitherEnds) {
    Parent parent;
    HWND window = nullptr;
    {
        ThrowingDlg dialog;
        ASSERT_TRUE(dialog.Create(parent.Get()));
        window = dialog.m_hWnd;
        EXPECT_EQ(GetWindowLongPtrA(window, DWLP_USER), reinterpret_cast<LONG_PTR>(&dialog));
    }
    EXPECT_FALSE(IsWindow(window)) << "an object that goes takes its window along";

    ThrowingDlg dialog;
    ASSERT_TRUE(dialog.Create(parent.Get()));
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_TRUE(dialog.DestroyWindow()) << "nothing left to close";
}

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, sizeof path);
    return AsciiLower(path);
}

TEST(InitCommonControls, TakesVersionSixFromTheSideBySideStore) {
    ASSERT_TRUE(InitCommonControls());
    // The manifest's activation context hands out the copy in WinSxS, never
    // one from the program's folder. (Wine's copy reports 5.81 as its
    // version, and Wine maps every path of a built-in DLL to the same module,
    // so the place is what tells.)
    std::string path = ModulePath(GetModuleHandleA("comctl32.dll"));
    EXPECT_NE(path.find("\\winsxs\\"), std::string::npos) << path;
    EXPECT_NE(path.find("common-controls_6595b64144ccf1df_6."), std::string::npos) << path;
}

}  // namespace
}  // namespace qs::test
