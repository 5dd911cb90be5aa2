// Dialog units and pixels at a DPI: a dialog's template places its controls in
// units of its font's average character (a quarter of its width, an eighth of
// its height), so that the layout grows with the font. Laid out again at
// another DPI, in the same font made for that DPI, a dialog looks as the
// dialog manager would have made it there.
#pragma once

namespace qs {

// The font's average character: the width of the alphabet's 52 letters, and
// the height of a line, in pixels.
struct BaseUnits {
    int x = 0;
    int y = 0;
    bool operator==(const BaseUnits&) const = default;
};

// As the dialog manager measures a font: half the width of the 26 capital and
// 26 small letters over 26, rounded up; the height as it is.
BaseUnits BaseUnitsOf(int alphabetWidth, int lineHeight);

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// Dialog units to pixels, rounded as the dialog manager rounds (MulDiv).
Rect ToPixels(const Rect& dialogUnits, const BaseUnits& units);

// Pixels back to the dialog units that gave them: exact, since a dialog unit
// is more than a pixel in every font a dialog uses (base units of 4 and 8 or
// more).
Rect ToDialogUnits(const Rect& pixels, const BaseUnits& units);

// A length in pixels at 96 DPI, at another DPI.
int PixelsAt(int pixelsAt96, int dpi);

// The height a font of these points takes at the DPI, as LOGFONT has it
// (negative: the character height, without the line's leading).
int FontHeightAt(int points, int dpi);

}  // namespace qs
