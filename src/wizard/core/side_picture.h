// The side picture at the size of its frame. The frame grows with the dialog's
// font at every display scaling; a picture shown at its own size there leaves a
// margin or is cut, and one stretched pixel by pixel (nearest neighbour) shows
// its pixels as blocks. So the picture is resampled with a smoothing filter
// from one drawn larger than most frames need.
#pragma once

#include <cstdint>
#include <vector>

namespace qs {

// The picture as drawn at 100 %, in pixels, and the larger one drawn for the
// other scalings.
constexpr int kSidePictureWidth = 120;
constexpr int kSidePictureHeight = 260;
constexpr int kLargeSidePictureScale = 2;

// No frame is larger: a side picture of more pixels a side is refused (an empty
// picture), so that no size can run the arithmetic or the memory out.
constexpr int kMaxPictureSide = 4096;

// Pixels as 0x00RRGGBB, row by row from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The picture resampled to the size given: each pixel a weighted mean of the
// source pixels under it (a triangle filter, as wide as a source pixel when
// enlarging and as a target pixel when reducing), so that edges stay smooth.
// The same size gives the same picture; an empty or oversized request, or an
// empty source, an empty picture.
Picture ScalePicture(const Picture& source, int width, int height);

}  // namespace qs
