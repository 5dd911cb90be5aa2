/*
 * Filters a pending-rename list in one walk, taking two strings at a time and copying the pairs
 * that stay. Only a pair with an empty target counts as a deletion, so a rename is kept even when
 * its file lies under the path. An empty optional means that nothing matched.
 */
#include "base/core/pending_renames.h"

namespace qs {
namespace {

constexpr std::u16string_view kNtPrefix = u"\\??\\";

char16_t Folded(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The path itself, or a path below it.
bool IsAtOrBelow(std::u16string_view name, std::u16string_view path) {
    if (name.size() < path.size()) return false;
    for (size_t i = 0; i < path.size(); ++i) {
        if (Folded(name[i]) != Folded(path[i])) return false;
    }
    // The backslash test stops a match in mid-name: C:\App covers C:\App\x.dll but not C:\App2.
    return name.size() == path.size() || name[path.size()] == u'\\';
}

// The next string of the list from `at`, and where the one after it begins.
std::u16string_view Next(std::u16string_view list, size_t& at) {
    const size_t end = list.find(u'\0', at);
    const std::u16string_view text =
        list.substr(at, end == std::u16string_view::npos ? std::u16string_view::npos : end - at);
    at = end == std::u16string_view::npos ? list.size() : end + 1;
    return text;
}

}  // namespace

std::optional<std::u16string> WithoutDeletionsOf(std::u16string_view list,
                                                 std::u16string_view path) {
    std::u16string kept;
    bool removed = false;
    for (size_t at = 0; at < list.size();) {
        const std::u16string_view file = Next(list, at);
        // An empty file name ends the walk only at the end of the list; an earlier one is treated
        // as a pair.
        if (file.empty() && at >= list.size()) break;  // the closing NUL
        const std::u16string_view target = Next(list, at);
        std::u16string_view name = file;
        if (name.substr(0, kNtPrefix.size()) == kNtPrefix) name.remove_prefix(kNtPrefix.size());
        if (target.empty() && IsAtOrBelow(name, path)) {
            removed = true;
            continue;
        }
        kept.append(file).push_back(u'\0');
        kept.append(target).push_back(u'\0');
    }
    if (!removed) return std::nullopt;
    // A list left with no pairs stays wholly empty, without a closing NUL.
    if (!kept.empty()) kept.push_back(u'\0');
    return kept;
}

}  // namespace qs
