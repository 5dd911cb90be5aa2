#include "wizard/core/install_progress.h"

#include <vector>

namespace qs {
namespace {

// Where each character of the text begins, and its end.
std::vector<size_t> CharacterStarts(std::string_view text, const LeadBytes& leadBytes) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i = leadBytes.Next(text, i)) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

std::string Joined(std::string_view head, std::string_view tail) {
    std::string text(head);
    text += kEllipsis;
    text += tail;
    return text;
}

// The largest count in [0, most] for which `fits` holds, given that it holds
// for 0 or for none; -1 when it does not hold for 0. `fits` must hold for
// every count below one for which it holds.
template <typename Fits>
int LargestThatFits(int most, const Fits& fits) {
    if (!fits(0)) return -1;
    int low = 0;          // fits
    int high = most + 1;  // beyond
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle;
    }
    return low;
}

}  // namespace

int ProgressPosition(uint64_t placed, uint64_t total) {
    if (total == 0) return 0;
    if (placed >= total) return kProgressRange;
    // In floating point: the product of two 64-bit counts would not fit an
    // integer, and a bar needs no more than its ten thousand steps.
    const double fraction = static_cast<double>(placed) / static_cast<double>(total);
    const int position = static_cast<int>(fraction * kProgressRange);
    return position < kProgressRange ? position : kProgressRange - 1;
}

std::string MiddleEllipsis(std::string_view name, int available, const TextWidth& width,
                           const LeadBytes& leadBytes) {
    if (width(name) <= available) return std::string(name);
    const std::vector<size_t> starts = CharacterStarts(name, leadBytes);
    const int characters = static_cast<int>(starts.size()) - 1;
    auto head = [&](int count) { return name.substr(0, starts[static_cast<size_t>(count)]); };
    auto tail = [&](int count) {
        return name.substr(starts[static_cast<size_t>(characters - count)]);
    };

    // The file's own name, with its backslash, and as many characters of the
    // folders before it as fit.
    size_t lastSeparator = std::string_view::npos;
    for (int i = 0; i < characters; ++i) {
        if (name[starts[static_cast<size_t>(i)]] == '\\')
            lastSeparator = starts[static_cast<size_t>(i)];
    }
    if (lastSeparator != std::string_view::npos) {
        const std::string_view fileName = name.substr(lastSeparator);
        int folderCharacters = 0;
        while (starts[static_cast<size_t>(folderCharacters)] < lastSeparator) ++folderCharacters;
        const int kept = LargestThatFits(folderCharacters, [&](int count) {
            return width(Joined(head(count), fileName)) <= available;
        });
        if (kept >= 0) return Joined(head(kept), fileName);
    }

    // Characters of the start and of the end, one more of the end when they
    // cannot be even: the end tells one file from another.
    const int kept = LargestThatFits(characters - 1, [&](int count) {
        return width(Joined(head(count / 2), tail(count - count / 2))) <= available;
    });
    if (kept < 0) return std::string(kEllipsis);
    return Joined(head(kept / 2), tail(kept - kept / 2));
}

}  // namespace qs
