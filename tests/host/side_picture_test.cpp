#include "wizard/core/side_picture.h"

#include <gtest/gtest.h>

#include <set>

namespace qs {
namespace {

Picture Filled(int width, int height, uint32_t colour) {
    return {width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, colour)};
}

// A black left half and a white right half.
Picture Halves(int width, int height) {
    Picture p = Filled(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = width / 2; x < width; ++x)
            p.pixels[static_cast<size_t>(y) * width + x] = 0xFFFFFF;
    }
    return p;
}

TEST(ScalePicture, FillsTheSizeAskedWithAColourKeptAndAnEdgeSmoothed) {
    struct Case {
        int width;
        int height;
    };
    // From the larger picture to the frames of 100 to 200 % and beyond.
    const Case cases[] = {{120, 260}, {150, 325}, {182, 382}, {223, 523}, {240, 520}, {300, 650}};
    const Picture uniform = Filled(240, 520, 0x1D6470);
    const Picture halves = Halves(240, 520);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Picture scaled = ScalePicture(uniform, c.width, c.height);
        ASSERT_EQ(scaled.width, c.width);
        ASSERT_EQ(scaled.height, c.height);
        EXPECT_EQ(std::set<uint32_t>(scaled.pixels.begin(), scaled.pixels.end()),
                  std::set<uint32_t>{0x1D6470});
        // Smoothing, not nearest neighbour: where a hard edge falls between
        // target pixels, some come out grey. At the source's own size it is
        // the source.
        const Picture edge = ScalePicture(halves, c.width, c.height);
        const std::set<uint32_t> shades(edge.pixels.begin(), edge.pixels.end());
        if (c.width == 240) {
            EXPECT_EQ(edge.pixels, halves.pixels);
        } else {
            EXPECT_GT(shades.size(), 2u);
        }
        EXPECT_TRUE(shades.count(0) == 1 && shades.count(0xFFFFFF) == 1);
    }
}

TEST(ScalePicture, RefusesSizesItCannotMake) {
    const Picture source = Filled(4, 4, 0x123456);
    for (const auto& [w, h] : {std::pair{0, 10}, {10, 0}, {-1, 5}, {kMaxPictureSide + 1, 5}})
        EXPECT_TRUE(ScalePicture(source, w, h).pixels.empty()) << w << "x" << h;
    EXPECT_TRUE(ScalePicture(Picture{}, 10, 10).pixels.empty());
    EXPECT_TRUE(ScalePicture(Picture{4, 4, {}}, 10, 10).pixels.empty());  // pixels missing
    EXPECT_EQ(ScalePicture(source, 1, 1).pixels, std::vector<uint32_t>{0x123456});
}

}  // namespace
}  // namespace qs
