#include "ui/core/dialog_units.h"

#include <cstdint>

namespace qs {
namespace {

// a * b / c rounded to the nearest, halves away from zero, as MulDiv rounds.
int MulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = (product < 0 ? -product : product);
    const int64_t divisor = c < 0 ? -static_cast<int64_t>(c) : c;
    const int64_t rounded = (magnitude + divisor / 2) / divisor;
    return static_cast<int>(negative ? -rounded : rounded);
}

// The dialog units that give `pixels` at `unitsPer` (4 or 8) units a base
// unit: the nearest, which is exact while a unit is more than a pixel.
int Back(int pixels, int base, int unitsPer) {
    return MulDiv(pixels, unitsPer, base);
}

}  // namespace

BaseUnits BaseUnitsOf(int alphabetWidth, int lineHeight) {
    return {(alphabetWidth / 26 + 1) / 2, lineHeight};
}

Rect ToPixels(const Rect& r, const BaseUnits& units) {
    // The edges are mapped, not the sizes, as the dialog manager maps a
    // control's rectangle.
    const int left = MulDiv(r.left, units.x, 4);
    const int top = MulDiv(r.top, units.y, 8);
    const int right = MulDiv(r.left + r.width, units.x, 4);
    const int bottom = MulDiv(r.top + r.height, units.y, 8);
    return {left, top, right - left, bottom - top};
}

Rect ToDialogUnits(const Rect& p, const BaseUnits& units) {
    if (units.x <= 0 || units.y <= 0) return {};
    const int left = Back(p.left, units.x, 4);
    const int top = Back(p.top, units.y, 8);
    const int right = Back(p.left + p.width, units.x, 4);
    const int bottom = Back(p.top + p.height, units.y, 8);
    return {left, top, right - left, bottom - top};
}

int PixelsAt(int pixelsAt96, int dpi) {
    return MulDiv(pixelsAt96, dpi, 96);
}

int FontHeightAt(int points, int dpi) {
    return -MulDiv(points, dpi, 72);
}

}  // namespace qs
