/*
 * Resamples a picture in two passes, across and then down, using weights worked out once per
 * target column and row. Both passes share the same weight builder, and the float rows between
 * them keep fractions, so rounding happens only once, at the end.
 */
#include "wizard/core/side_picture.h"

#include <algorithm>
#include <cmath>

namespace qs {
namespace {

// One target pixel's sources along an axis: the first and its weights.
struct Taps {
    // The k-th weight belongs to source first + k; together the weights add up to 1, which keeps
    // the brightness unchanged.
    int first = 0;
    std::vector<float> weights;
};

// Both sizes must be positive. Going from 4 to 2, scale and support are 2 and target 0 has its
// centre at 0.5: sources 0, 1 and 2 weigh 0.75, 0.75 and 0.25, which become about 0.43, 0.43 and
// 0.14 after division by 1.75.
std::vector<Taps> TapsFor(int from, int to) {
    const double scale = static_cast<double>(from) / to;
    const double support = std::max(1.0, scale);
    std::vector<Taps> all(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        // The + 1 here and the - 1 below leave out sources exactly one support away, whose weight
        // would be zero.
        const int first = static_cast<int>(std::floor(centre - support)) + 1;
        const int last = static_cast<int>(std::ceil(centre + support)) - 1;
        Taps& taps = all[static_cast<size_t>(i)];
        taps.first = std::max(0, first);
        double total = 0;
        std::vector<double> weights;
        // Sources beyond the picture are skipped; dividing by the total makes up for their missing
        // share.
        for (int s = taps.first; s <= std::min(from - 1, last); ++s) {
            const double w = std::max(0.0, 1.0 - std::abs(s - centre) / support);
            weights.push_back(w);
            total += w;
        }
        if (weights.empty() || total <= 0) {  // at an edge: the nearest source
            taps.first = std::clamp(static_cast<int>(std::lround(centre)), 0, from - 1);
            taps.weights = {1.0f};
            continue;
        }
        for (double w : weights) taps.weights.push_back(static_cast<float>(w / total));
    }
    return all;
}

uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

}  // namespace

// The size check on the pixels is what keeps the unchecked row indexing below within the vector.
Picture ScalePicture(const Picture& source, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        source.width <= 0 || source.height <= 0 || source.width > kMaxPictureSide ||
        source.height > kMaxPictureSide ||
        source.pixels.size() != static_cast<size_t>(source.width) * source.height)
        return {};
    if (width == source.width && height == source.height) return source;

    // Across first, into three channels of floats, then down.
    const std::vector<Taps> across = TapsFor(source.width, width);
    const std::vector<Taps> down = TapsFor(source.height, height);
    // Target width by source height, three floats a pixel in the order red, green, blue.
    std::vector<float> rows(static_cast<size_t>(width) * source.height * 3);
    for (int y = 0; y < source.height; ++y) {
        const uint32_t* row = &source.pixels[static_cast<size_t>(y) * source.width];
        for (int x = 0; x < width; ++x) {
            const Taps& taps = across[static_cast<size_t>(x)];
            float sum[3] = {0, 0, 0};
            for (size_t k = 0; k < taps.weights.size(); ++k) {
                const uint32_t p = row[taps.first + static_cast<int>(k)];
                for (int c = 0; c < 3; ++c)
                    sum[c] += taps.weights[k] * static_cast<float>(Channel(p, 16 - 8 * c));
            }
            float* out = &rows[(static_cast<size_t>(y) * width + x) * 3];
            for (int c = 0; c < 3; ++c) out[c] = sum[c];
        }
    }
    Picture scaled{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        const Taps& taps = down[static_cast<size_t>(y)];
        for (int x = 0; x < width; ++x) {
            float sum[3] = {0, 0, 0};
            for (size_t k = 0; k < taps.weights.size(); ++k) {
                const float* in =
                    &rows[(static_cast<size_t>(taps.first + static_cast<int>(k)) * width + x) * 3];
                for (int c = 0; c < 3; ++c) sum[c] += taps.weights[k] * in[c];
            }
            uint32_t pixel = 0;
            for (int c = 0; c < 3; ++c) {
                // Clamped so that a float error can't spill into the neighbouring channel.
                const auto value = static_cast<uint32_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
                pixel |= value << (16 - 8 * c);
            }
            scaled.pixels[static_cast<size_t>(y) * width + x] = pixel;
        }
    }
    return scaled;
}

}  // namespace qs
