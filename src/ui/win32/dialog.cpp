#include "ui/win32/dialog.h"

#include <vector>

namespace qs {
namespace {

// Where a subclassed text box keeps its own window procedure.
constexpr char kOriginalProcProperty[] = "QsOriginalProc";

std::string WindowText(HWND window) {
    // The length leaves out the terminating zero, so a text of 5 characters needs a buffer of 6.
    // It may also be more than the text really has, which is why the result is built from the
    // count copied.
    int length = GetWindowTextLengthA(window);
    if (length <= 0) return {};
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    int copied = GetWindowTextA(window, text.data(), length + 1);
    return std::string(text.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

bool IsRadioButton(HWND control) {
    return (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

bool StartsGroup(HWND control) {
    return (GetWindowLongPtrA(control, GWL_STYLE) & WS_GROUP) != 0;
}

// Passes messages to the procedure saved in the window property, by CallWindowProcA because the
// saved value may be a special handle instead of a plain function address. Only the answer to
// WM_GETDLGCODE is altered: the two bits that claim Tab and all keys are cleared, and others, such
// as the one for the arrow keys, stay.
LRESULT CALLBACK DialogKeysProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto original = reinterpret_cast<WNDPROC>(GetPropA(window, kOriginalProcProperty));
    if (original == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_GETDLGCODE) {
        LRESULT code = CallWindowProcA(original, window, message, wParam, lParam);
        return code & ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    }
    // This is the last message the window gets, so the property is removed here. The local copy of
    // the original procedure still serves the call below.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropA(window, kOriginalProcProperty);
    }
    return CallWindowProcA(original, window, message, wParam, lParam);
}

}  // namespace

std::string CWnd::GetText() const {
    return WindowText(m_hWnd);
}

void CWnd::SetText(const std::string& text) const {
    SetWindowTextA(m_hWnd, text.c_str());
}

void CWnd::Show(bool show) const {
    ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
}

void CWnd::Enable(bool enable) const {
    EnableWindow(m_hWnd, enable ? TRUE : FALSE);
}

bool CWnd::IsVisible() const {
    return IsWindowVisible(m_hWnd) != FALSE;
}

bool CWnd::IsEnabled() const {
    return IsWindowEnabled(m_hWnd) != FALSE;
}

HWND CDataExchange::Item(int id) {
    HWND control = GetDlgItem(m_hDialog, id);
    // The failure is only recorded, so the exchange goes on with the remaining controls and
    // reports the failure at its end.
    if (control == nullptr) m_bFailed = true;
    return control;
}

void CDataExchange::Control(int id, CWnd& control) {
    control.m_hWnd = Item(id);
}

void CDataExchange::Text(int id, std::string& value) {
    HWND control = Item(id);
    if (control == nullptr) return;
    if (m_bSaveAndValidate)
        value = WindowText(control);
    else
        SetWindowTextA(control, value.c_str());
}

void CDataExchange::Check(int id, int& value) {
    HWND control = Item(id);
    if (control == nullptr) return;
    if (m_bSaveAndValidate)
        value = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    else
        SendMessageA(control, BM_SETCHECK, value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Walks the sibling windows in their order and counts only radio buttons, so a label between them
// does not shift the index. With the third button chosen, saving gives 2; loading -1 matches no
// index and clears the whole group.
void CDataExchange::Radio(int firstId, int& value) {
    HWND control = Item(firstId);
    if (control == nullptr) return;
    if (m_bSaveAndValidate) value = -1;
    int index = 0;
    for (; control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
        // The first button usually carries the group style itself, so the style ends the walk only
        // after a button has been counted.
        if (index > 0 && StartsGroup(control)) break;
        if (!IsRadioButton(control)) continue;
        if (m_bSaveAndValidate) {
            if (SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            SendMessageA(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

CDialog::~CDialog() {
    // A window that outlives its object must not reach it any more.
    if (m_hWnd != nullptr) {
        // Detach clears m_hWnd, so the handle is kept for the call after it. The link has to go
        // first: the derived part of the object is already destroyed here, and messages sent
        // during the destruction must not reach it.
        HWND window = m_hWnd;
        Detach();
        ::DestroyWindow(window);
    }
}

INT_PTR CDialog::DoModal(HWND parent) {
    // Set before the call because WM_INITDIALOG arrives inside it, and Dispatch reads the flag to
    // decide on centring.
    m_bModal = true;
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_nTemplateId),
                                     parent, DialogProc, reinterpret_cast<LPARAM>(this));
    m_bModal = false;
    return result;
}

bool CDialog::Create(HWND parent) {
    m_bModal = false;
    return CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_nTemplateId), parent,
                              DialogProc, reinterpret_cast<LPARAM>(this)) != nullptr;
}

bool CDialog::DestroyWindow() {
    if (m_hWnd == nullptr) return true;
    // WM_NCDESTROY arrives during this call and makes DialogProc detach the object, so a second
    // call finds no handle and returns true.
    return ::DestroyWindow(m_hWnd) != FALSE;
}

void CDialog::EndDialog(INT_PTR result) {
    ::EndDialog(m_hWnd, result);
}

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(m_hWnd, saveAndValidate);
    DoDataExchange(dx);
    // On false, members whose controls were found may already hold new values; nothing is rolled
    // back.
    return !dx.Failed();
}

// With nothing to exchange UpdateData succeeds, so OnOK ends such a dialog at once.
void CDialog::DoDataExchange(CDataExchange&) {}

bool CDialog::OnInitDialog() {
    (void)UpdateData(false);
    return true;
}

bool CDialog::OnCommand(int id, int) {
    if (id != IDOK && id != IDCANCEL) return false;
    HWND parent = GetParent(m_hWnd);
    if ((GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_CHILD) != 0 && parent != nullptr) {
        // The zero lParam names no control, so a parent of this class treats the command as its
        // own. With the button's handle, its Dispatch would send the command back to this page,
        // and the two would go round without end.
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        return true;
    }
    if (id == IDOK)
        OnOK();
    else
        OnCancel();
    return true;
}

void CDialog::OnOK() {
    // A failed exchange keeps the dialog open.
    if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool CDialog::OnSetCursor(int) {
    return false;
}

void CDialog::OnTimer(UINT_PTR) {}

bool CDialog::OnDpiChanged(UINT, const RECT&) {
    return false;
}

void CDialog::GotoDlgCtrl(HWND control) const {
    // Through the dialog manager, so that the default button follows the focus.
    SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void CDialog::Detach() {
    // The window's slot is cleared while m_hWnd still names the window.
    SetWindowLongPtrA(m_hWnd, DWLP_USER, 0);
    m_hWnd = nullptr;
}

void CDialog::CenterOnScreen() const {
    RECT window;
    GetWindowRect(m_hWnd, &window);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    const RECT& area = monitor.rcWork;
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    // The area's own left edge is added because a monitor need not start at 0. In an area from 0
    // to 1920, a window 500 wide is placed at 710.
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        // Set before Dispatch, since OnInitDialog already reaches the controls through m_hWnd.
        dialog->m_hWnd = window;
    } else {
        dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    }
    if (dialog == nullptr)
        return FALSE;  // messages before WM_INITDIALOG, and after the object let go
    if (message == WM_NCDESTROY) {
        dialog->Detach();
        return FALSE;
    }
    // No C++ exception may cross into Windows: a handler that throws has
    // simply not handled its message.
    try {
        return dialog->Dispatch(message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            RECT before;
            GetWindowRect(m_hWnd, &before);
            bool focusToDialogManager = OnInitDialog();
            // A modal window that did not place itself opens in the middle of
            // the screen, where a person looks for it.
            RECT after;
            if (m_bModal && (GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_CHILD) == 0 &&
                GetWindowRect(m_hWnd, &after) && after.left == before.left &&
                after.top == before.top) {
                CenterOnScreen();
            }
            return focusToDialogManager ? TRUE : FALSE;
        }
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            int code = HIWORD(wParam);
            // The dialog manager sends a page's mnemonics and default buttons to
            // the frame; they belong to the page that holds the control.
            HWND control = reinterpret_cast<HWND>(lParam);
            HWND owner = control != nullptr ? GetParent(control) : nullptr;
            if (owner != nullptr && owner != m_hWnd && IsChild(m_hWnd, owner)) {
                SendMessageA(owner, WM_COMMAND, wParam, lParam);
                return TRUE;
            }
            return OnCommand(id, code) ? TRUE : FALSE;
        }
        case WM_SETCURSOR:
            if (!OnSetCursor(static_cast<short>(LOWORD(lParam)))) return FALSE;
            // A dialog's answer to the message goes through its result.
            SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_TIMER:
            OnTimer(static_cast<UINT_PTR>(wParam));
            return TRUE;
        case WM_DPICHANGED:
            if (lParam == 0) return FALSE;
            return OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)) ? TRUE
                                                                                        : FALSE;
        default:
            return FALSE;
    }
}

void LeaveDialogKeysToDialog(HWND edit) {
    // A second subclassing would save DialogKeysProc as its own original, and it would then call
    // itself endlessly.
    if (edit == nullptr || GetPropA(edit, kOriginalProcProperty) != nullptr) return;
    auto original = reinterpret_cast<HANDLE>(GetWindowLongPtrA(edit, GWLP_WNDPROC));
    // The property must be there before the procedure is swapped: without it DialogKeysProc hands
    // messages to DefWindowProcA and the box would not act as a text box.
    SetPropA(edit, kOriginalProcProperty, original);
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DialogKeysProc));
}

}  // namespace qs
