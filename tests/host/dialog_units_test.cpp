/*
 * Checks the arithmetic that turns dialog units into pixels and back, and derives base units, font
 * heights and gaps, on plain numbers without opening a window.
 */
#include "ui/core/dialog_units.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(DialogUnits, MapAsTheDialogManagerAndBackExactly) {
    // The frame's side picture (11,8, 81 x 161) in fonts of every scaling.
    struct Case {
        BaseUnits units;
        Rect pixels;
    };
    const Rect picture = {11, 8, 81, 161};
    // Edges are rounded, not sizes. At 6 x 13 the left edge is 11 * 6 / 4 = 16.5, so 17, and the
    // right edge is 92 * 6 / 4 = 138, which makes the width 121; rounding 81 * 6 / 4 = 121.5 by
    // itself would give 122.
    const Case cases[] = {
        {{6, 13}, {17, 13, 121, 262}},   // 8-point Tahoma at 96 DPI
        {{7, 16}, {19, 16, 142, 322}},   // 125 %
        {{9, 19}, {25, 19, 182, 382}},   // 150 %
        {{11, 26}, {30, 26, 223, 523}},  // 200 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.units.x) + "x" + std::to_string(c.units.y));
        EXPECT_EQ(ToPixels(picture, c.units), c.pixels);
        EXPECT_EQ(ToDialogUnits(c.pixels, c.units), picture);
    }
    // Every rectangle of a template comes back, whatever it is.
    for (int x = 0; x < 320; x += 7) {
        for (int w = 1; w < 60; w += 5) {
            const Rect r = {x, x / 2, w, w + 3};
            for (const BaseUnits units : {BaseUnits{5, 8}, BaseUnits{6, 13}, BaseUnits{13, 29}})
                EXPECT_EQ(ToDialogUnits(ToPixels(r, units), units), r);
        }
    }
}

TEST(DialogUnits, BaseUnitsFontHeightsAndPixelsAtADpi) {
    EXPECT_EQ(BaseUnitsOf(286, 13), (BaseUnits{6, 13}));  // 11 a letter: 5.5, rounded up
    EXPECT_EQ(BaseUnitsOf(260, 13), (BaseUnits{5, 13}));
    struct Case {
        int dpi;
        int fontHeight;
        int gap;
    };
    // Heights are points * dpi / 72, rounded and negated: 8 * 96 / 72 = 10.67 gives -11. Gaps
    // scale from 96 DPI: 4 * 120 / 96 = 5.
    const Case cases[] = {{96, -11, 4}, {120, -13, 5}, {144, -16, 6}, {168, -19, 7}, {192, -21, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(FontHeightAt(8, c.dpi), c.fontHeight) << c.dpi;
        EXPECT_EQ(PixelsAt(4, c.dpi), c.gap) << c.dpi;
    }
}

}  // namespace
}  // namespace qs
