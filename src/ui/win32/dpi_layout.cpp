#include "ui/win32/dpi_layout.h"

namespace qs {
namespace {

template <typename Function>
Function* User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    return user32 != nullptr
               ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
               : nullptr;
}

Rect RectIn(HWND parent, HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace

UINT WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT WINAPI(HWND);
    static GetDpiForWindowFn* const forWindow =
        User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (forWindow != nullptr) {
        if (const UINT dpi = forWindow(window); dpi != 0) return dpi;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

HFONT CreateFontAt(const LOGFONTA& like, int points, UINT dpi) {
    LOGFONTA font = like;
    font.lfHeight = FontHeightAt(points, static_cast<int>(dpi));
    font.lfWidth = 0;
    return CreateFontIndirectA(&font);
}

BaseUnits BaseUnitsOf(HFONT font) {
    if (font == nullptr) return {};
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return {};
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    SIZE alphabet = {};
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextMetricsA(dc, &metrics);
    GetTextExtentPoint32A(dc, kAlphabet, 52, &alphabet);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return qs::BaseUnitsOf(static_cast<int>(alphabet.cx), static_cast<int>(metrics.tmHeight));
}

SIZE WindowSizeFor(HWND window, SIZE client) {
    RECT outer, inner;
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    return {client.cx + (outer.right - outer.left) - inner.right,
            client.cy + (outer.bottom - outer.top) - inner.bottom};
}

void DialogLayout::Capture(HWND dialog) {
    font_ = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    units_ = BaseUnitsOf(font_);
    RECT client;
    GetClientRect(dialog, &client);
    client_ = ToDialogUnits({0, 0, client.right, client.bottom}, units_);
    clientPixels_ = {client.right, client.bottom};
    controls_.clear();
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        // A child dialog (a page) is placed by its own layout.
        char name[16] = {};
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpA(name, "#32770") == 0) continue;
        const Rect pixels = RectIn(dialog, child);
        controls_.push_back({child, ToDialogUnits(pixels, units_), pixels});
    }
}

void DialogLayout::Apply(HWND dialog, HFONT font, const BaseUnits& units) const {
    for (const Control& control : controls_) {
        if (!IsWindow(control.window)) continue;
        const Rect pixels = ToPixels(control.units, units);
        SetWindowPos(control.window, nullptr, pixels.left, pixels.top, pixels.width, pixels.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if ((GetWindowLongPtrA(dialog, GWL_STYLE) & WS_CHILD) != 0) {
        const SIZE size = ClientSize(units);
        SetWindowPos(dialog, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

SIZE DialogLayout::ClientSize(const BaseUnits& units) const {
    const Rect pixels = ToPixels(client_, units);
    return {pixels.width, pixels.height};
}

}  // namespace qs

namespace qs {

void DialogLayout::Restore(HWND dialog) const {
    for (const Control& control : controls_) {
        if (!IsWindow(control.window)) continue;
        const Rect& p = control.pixels;
        SetWindowPos(control.window, nullptr, p.left, p.top, p.width, p.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    if ((GetWindowLongPtrA(dialog, GWL_STYLE) & WS_CHILD) != 0) {
        SetWindowPos(dialog, nullptr, 0, 0, clientPixels_.cx, clientPixels_.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace qs
