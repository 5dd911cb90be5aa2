// A dialog laid out again at another DPI, as the dialog manager would have laid
// it out there: its template's font made for that DPI, and each control placed
// by its dialog units in that font. The program declares per-monitor DPI
// awareness, so a window that moves to a monitor of another scale is told so
// (WM_DPICHANGED) and lays itself out again; Windows stretches nothing.
#pragma once

#include <windows.h>

#include <vector>

#include "ui/core/dialog_units.h"

namespace qs {

// The DPI of the monitor that the window is on: Windows 10 version 1607 and
// later tell it per window; before them it is the system's.
UINT WindowDpi(HWND window);

// A font like `like` (its face, weight and the rest), of the points, made for
// the DPI. The caller owns it.
HFONT CreateFontAt(const LOGFONTA& like, int points, UINT dpi);

// The base units of a font; none for no font.
BaseUnits BaseUnitsOf(HFONT font);

// The window's size around a client area of the size, with the window's frame
// and caption as they are now (Windows has scaled them for the new DPI when it
// tells a window of it).
SIZE WindowSizeFor(HWND window, SIZE client);

// A dialog's controls as the dialog manager placed them, in dialog units of the
// font it made for the dialog.
class DialogLayout {
  public:
    // Reads the controls and the client area of the dialog, in its own font.
    void Capture(HWND dialog);
    // The units the dialog was captured in.
    const BaseUnits& CapturedUnits() const { return units_; }
    // Places and sizes every captured control in `units`, gives it the font,
    // and sizes the dialog's client area to the template's. For a child
    // dialog, the window's size; a top-level one is sized by its caller.
    void Apply(HWND dialog, HFONT font, const BaseUnits& units) const;
    // The client area that the template gives in `units`.
    SIZE ClientSize(const BaseUnits& units) const;
    // Puts back the places, sizes and font as they were captured (a child
    // dialog its size too): back at the DPI the dialog manager laid it out at,
    // it is exactly as it made it.
    void Restore(HWND dialog) const;
    SIZE CapturedClientSize() const { return clientPixels_; }

  private:
    struct Control {
        HWND window;
        Rect units;
        Rect pixels;
    };
    BaseUnits units_;
    HFONT font_ = nullptr;  // the dialog manager's, which lives with the dialog
    Rect client_;
    SIZE clientPixels_ = {};
    std::vector<Control> controls_;
};

}  // namespace qs
