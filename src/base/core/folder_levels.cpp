#include "base/core/folder_levels.h"

#include "base/core/paths.h"

namespace qs {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

std::optional<std::vector<std::string>> FolderLevelsBelow(std::string_view path,
                                                          size_t relativeLength,
                                                          const LeadBytes& leadBytes) {
    std::vector<std::string> levels;
    if (relativeLength > path.size()) relativeLength = path.size();
    const size_t relativeStart = path.size() - relativeLength;
    // Read from the start of the path, so that its characters are the ones the
    // system sees; only the separators of the relative part make levels.
    size_t segmentStart = relativeStart;
    size_t lastCharacter = std::string_view::npos;  // of the segment so far
    for (size_t i = 0; i < path.size(); i = leadBytes.Next(path, i)) {
        if (i < relativeStart) continue;
        if (!IsSeparator(path[i])) {
            lastCharacter = i;
            continue;
        }
        std::string_view segment = path.substr(segmentStart, i - segmentStart);
        const char last = lastCharacter == std::string_view::npos ? '\0' : path[lastCharacter];
        segmentStart = i + 1;
        lastCharacter = std::string_view::npos;
        if (segment.empty() || segment == "." || segment == "..") continue;
        if (last == '.' || last == ' ') return std::nullopt;
        levels.emplace_back(path.substr(0, i));
    }
    return levels;
}

std::string_view WithoutTrailingSeparators(std::string_view path, const LeadBytes& leadBytes) {
    while (path.size() > 1 && EndsWithSeparator(path, leadBytes)) {
        std::string_view shorter = WithoutTrailingSeparator(path, leadBytes);
        if (shorter.back() == ':') break;  // C:\ is the root; C: is a current folder
        path = shorter;
    }
    return path;
}

}  // namespace qs
