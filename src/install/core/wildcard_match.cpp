#include "install/core/wildcard_match.h"

#include <algorithm>
#include <vector>

namespace qs {
namespace {

// A byte whose reading in a name or a pattern is certain: printable ASCII
// other than the system's own wildcards and the characters no name holds.
bool Certain(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F &&
           std::string_view("<>\":|\\/").find(c) == std::string_view::npos;
}

bool AllCertain(std::string_view text) {
    return std::all_of(text.begin(), text.end(), Certain);
}

char Folded(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool MayMatchName(std::string_view pattern, std::string_view name) {
    if (pattern.empty() || name.empty() || pattern.back() == '.' || pattern.back() == ' ' ||
        !AllCertain(pattern) || !AllCertain(name) ||
        name.find_first_of("*?") != std::string_view::npos)
        return true;
    // reached[i]: the pattern read so far may stand for the name's first i
    // characters. Each step widens what the system's reading allows, never
    // narrows it.
    const size_t length = name.size();
    std::vector<char> reached(length + 1, 0);
    std::vector<char> next(length + 1, 0);
    reached[0] = 1;
    for (size_t p = 0; p < pattern.size(); ++p) {
        const char c = pattern[p];
        std::fill(next.begin(), next.end(), 0);
        if (c == '*') {
            char any = 0;
            for (size_t i = 0; i <= length; ++i) {
                any |= reached[i];
                next[i] = any;
            }
        } else {
            const bool beforeWildcard =
                p + 1 < pattern.size() && (pattern[p + 1] == '*' || pattern[p + 1] == '?');
            const bool mayBeNothing = c == '?' || (c == '.' && beforeWildcard);
            for (size_t i = 0; i <= length; ++i) {
                if (!reached[i]) continue;
                if (mayBeNothing) next[i] = 1;
                if (i < length && (c == '?' || Folded(c) == Folded(name[i]))) next[i + 1] = 1;
            }
        }
        reached.swap(next);
    }
    return reached[length] != 0;
}

}  // namespace qs
