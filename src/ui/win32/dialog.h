// The small dialog layer that the wizard is built on. A dialog object is bound
// to its window for the window's life: the dialog procedure finds the object
// through the window and hands each message to a typed handler. Controls that
// a dialog works with are bound to members by data exchange, which also moves
// values between members and controls, in both directions, in DoDataExchange.
#pragma once

#include <windows.h>

#include <string>

namespace qs {

// A window that the program talks to by its handle: a control of a dialog, or
// a dialog itself. It does not own the window.
class CWnd {
  public:
    HWND m_hWnd = nullptr;

    std::string GetText() const;
    void SetText(const std::string& text) const;
    void Show(bool show) const;
    void Enable(bool enable) const;
    bool IsVisible() const;
    bool IsEnabled() const;
};

// Moves values between a dialog's members and its controls: into the controls
// when loading, out of them when saving. A control that is missing fails the
// exchange.
class CDataExchange {
  public:
    CDataExchange(HWND dialog, bool saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_hDialog(dialog) {}

    const bool m_bSaveAndValidate;

    // Binds a member to the control; the same in both directions.
    void Control(int id, CWnd& control);
    // The control's text.
    void Text(int id, std::string& value);
    // A check box: 1 ticked, 0 not.
    void Check(int id, int& value);
    // A group of radio buttons that starts at `firstId` and runs until the next
    // control that starts a group: the index of the chosen one, -1 for none.
    void Radio(int firstId, int& value);

    bool Failed() const { return m_bFailed; }

  private:
    HWND Item(int id);

    HWND m_hDialog;
    bool m_bFailed = false;
};

// A dialog made from a template of the program's resources, modal or
// modeless. Handlers default to doing nothing, except the framework's
// initialisation (data into the controls) and OK (data out of them, then the
// end of a modal run) and Cancel (the end of a modal run).
class CDialog : public CWnd {
  public:
    explicit CDialog(UINT templateId) : m_nTemplateId(templateId) {}
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog until EndDialog, in the system's dialog message loop;
    // the value given to EndDialog, or -1 when the window could not be made.
    INT_PTR DoModal(HWND parent = nullptr);

    // Makes the window of a modeless dialog; it is visible only when its
    // template says so. False when it could not be made.
    bool Create(HWND parent);

    // Closes a modeless dialog. The wizard leaves a page through this: a page
    // may store its choices here, or refuse to close (false) after telling
    // the user why. A dialog without a window has nothing to close.
    virtual bool DestroyWindow();

    // Ends a modal run with this result.
    void EndDialog(INT_PTR result);

    // Data exchange: out of the controls (true) or into them (false). False
    // when the exchange failed.
    bool UpdateData(bool saveAndValidate);

  protected:
    virtual void DoDataExchange(CDataExchange& dx);
    // True leaves the first control's focus to the dialog manager; false says
    // the dialog has set the focus itself.
    virtual bool OnInitDialog();
    // The dialog's commands: true when it handled this one. By default OK and
    // Cancel go to their handlers; a dialog that is a child of another has no
    // OK or Cancel of its own and passes them to its parent.
    virtual bool OnCommand(int id, int code);
    virtual void OnOK();
    virtual void OnCancel();
    // The mouse is over the dialog (or one of its controls, which ask it
    // first) at this hit-test code: true when the dialog has set the cursor.
    virtual bool OnSetCursor(int hitTest);
    // A timer of the dialog's, set with SetTimer on its window, has elapsed.
    virtual void OnTimer(UINT_PTR id);
    // The window is now on a monitor of another DPI (or that monitor's scale
    // changed): Windows suggests the window's new rectangle. True when the
    // dialog has laid itself out again.
    virtual bool OnDpiChanged(UINT dpi, const RECT& suggested);

    HWND Item(int id) const { return GetDlgItem(m_hWnd, id); }
    void GotoDlgCtrl(HWND control) const;

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void Detach();
    void CenterOnScreen() const;

    const UINT m_nTemplateId;
    bool m_bModal = false;
};

// A read-only multi-line text box asks for every key, so Tab, Enter and Esc
// would stay inside it. In a wizard these belong to the frame: Tab moves on,
// Enter is the default button and Esc cancels. The box keeps the other keys.
void LeaveDialogKeysToDialog(HWND edit);

}  // namespace qs
