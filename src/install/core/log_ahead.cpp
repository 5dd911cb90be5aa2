/*
 * Decides which lines of an earlier uninstall log still need a place after the new script's, and
 * in what order the folders are named again. TakeScriptLine gathers the script's lines; the first
 * TakeEarlierLine of a known kind sorts them for searching. A script line taken after that would
 * lie outside the sorted order and could be missed. Both methods add to the folder list that
 * FolderLinesOnceMore reads, so that one is called last.
 */
#include "install/core/log_ahead.h"

#include <algorithm>
#include <unordered_set>

#include "base/core/paths.h"
#include "base/core/text.h"
#include "log/core/log_lines.h"

namespace qs {
namespace {

// How many levels a folder's name has below the installation folder: a
// sub-folder always has more than the folder that holds it.
size_t Levels(std::string_view folder, const LeadBytes& leadBytes) {
    // Counts separators: "a" has 0 levels, "a\b" 1 and "a\b\c" 2.
    size_t levels = 0;
    for (size_t at = FindFirstOf(folder, kSeparators, leadBytes); at != std::string_view::npos;
         at = FindFirstOf(folder, kSeparators, leadBytes, at + 1)) {
        ++levels;
    }
    return levels;
}

}  // namespace

std::string_view LogAhead::ScriptLine(size_t index) const {
    const auto [start, length] = scriptLines_[index];
    return std::string_view(scriptText_).substr(start, length);
}

void LogAhead::TakeScriptLine(std::string_view line) {
    const LineKind kind = ClassifyLine(line);
    if (kind == LineKind::None) return;
    if (kind == LineKind::MakeDir) folders_.emplace_back(LinePayload(line, kind));
    // The position is the buffer's size before the line is appended. Positions stay right when the
    // buffer grows and moves, which views into it would not.
    scriptLines_.emplace_back(scriptText_.size(), line.size());
    scriptText_.append(line);
}

void LogAhead::SortScriptLines() {
    std::sort(scriptLines_.begin(), scriptLines_.end(),
              [this](const std::pair<size_t, size_t>& a, const std::pair<size_t, size_t>& b) {
                  // Only the pairs change places; the text stays where it is.
                  return std::string_view(scriptText_).substr(a.first, a.second) <
                         std::string_view(scriptText_).substr(b.first, b.second);
              });
    sorted_ = true;
}

bool LogAhead::TakeEarlierLine(std::string_view line) {
    const LineKind kind = ClassifyLine(line);
    if (kind == LineKind::None) return false;
    if (!sorted_) SortScriptLines();
    // Finds the first script line not less than this one. Among A, C, E a search for C tries C and
    // sets high to 1, then A and sets low to 1, where the match is.
    size_t low = 0;
    size_t high = scriptLines_.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (ScriptLine(middle) < line) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // The comparison is byte for byte, so a line that differs only in case is taken as new. Low
    // equals the size when each script line sorts before this one.
    if (low < scriptLines_.size() && ScriptLine(low) == line) return false;
    if (kind == LineKind::MakeDir) {
        folders_.emplace_back(LinePayload(line, kind));
        earlierFolder_ = true;
    }
    return true;
}

std::vector<std::string> LogAhead::FolderLinesOnceMore() const {
    if (!earlierFolder_) return {};
    // Deepest first; folders of one depth in the order they were named, each
    // once.
    std::vector<std::pair<size_t, std::string_view>> folders;
    folders.reserve(folders_.size());
    // The views point into folders_, which this const method leaves unchanged.
    for (const std::string& folder : folders_)
        folders.emplace_back(Levels(folder, leadBytes_), folder);
    // Depth alone is enough: "a\b\c", "a\b", "a" come out in that order, and unrelated folders of
    // one depth cannot hold each other.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::unordered_set<std::string_view> named;
    std::vector<std::string> lines;
    for (const auto& [levels, folder] : folders) {
        if (named.insert(folder).second)
            lines.push_back(std::string(LinePrefix(LineKind::MakeDir)) + std::string(folder));
    }
    return lines;
}

}  // namespace qs
