/*
 * Tests one path, or the folder levels of a path in turn, for a reparse point by its attributes,
 * stopping at the first one found.
 */
#include "base/win32/links.h"

#include "base/core/folder_levels.h"
#include "base/win32/ansi_code_page.h"

namespace qs {

bool IsLinkAt(const std::string& path) {
    return IsLink(
        GetFileAttributesA(std::string(WithoutTrailingSeparators(path, AnsiLeadBytes())).c_str()));
}

bool PassesThroughLink(std::string_view path, size_t relativeLength) {
    std::optional<std::vector<std::string>> levels =
        FolderLevelsBelow(path, relativeLength, AnsiLeadBytes());
    // No list counts as a link; an empty one falls through to false.
    if (!levels) return true;
    for (const std::string& level : *levels) {
        if (IsLinkAt(level)) return true;
    }
    return false;
}

}  // namespace qs
