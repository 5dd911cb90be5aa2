#include "base/core/folder_levels.h"

namespace qs {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

std::optional<std::vector<std::string>> FolderLevelsBelow(std::string_view path,
                                                          size_t relativeLength) {
    std::vector<std::string> levels;
    if (relativeLength > path.size()) relativeLength = path.size();
    size_t segmentStart = path.size() - relativeLength;
    for (size_t i = segmentStart; i < path.size(); ++i) {
        if (!IsSeparator(path[i])) continue;
        std::string_view segment = path.substr(segmentStart, i - segmentStart);
        segmentStart = i + 1;
        if (segment.empty() || segment == "." || segment == "..") continue;
        if (segment.back() == '.' || segment.back() == ' ') return std::nullopt;
        levels.emplace_back(path.substr(0, i));
    }
    return levels;
}

std::string_view WithoutTrailingSeparators(std::string_view path) {
    while (path.size() > 1 && IsSeparator(path.back()) && path[path.size() - 2] != ':') {
        path.remove_suffix(1);
    }
    return path;
}

}  // namespace qs
