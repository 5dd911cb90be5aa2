#include "base/core/wininit_section.h"

namespace qs {
namespace {

// What the profile functions take for blanks around a key, a value or a line.
constexpr std::string_view kBlanks = " \t\r\n\v\f";

// A line break would end the entry inside the file and start another one; a
// zero would end it inside the block; blanks at either end are not read back.
bool FitsOneEntry(std::string_view text) {
    return !text.empty() &&
           text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos &&
           kBlanks.find(text.front()) == std::string_view::npos &&
           kBlanks.find(text.back()) == std::string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool EqualsAsciiIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The section's name when the line begins a section ("[name]", blanks around
// it; the name runs to the "]", or to the line's end without one).
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trimmed(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    return Trimmed(line.substr(0, line.find(']')));
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

// Whether an entry of this many characters fits after a section whose read
// returned `read` characters, its zero and the final zero with it.
bool FitsSection(size_t read, size_t entry) {
    // A read that filled the buffer may have cut the section short.
    if (read >= kRenameSectionSize - 2) return false;
    return entry + 2 <= kRenameSectionSize - read;
}

}  // namespace

std::optional<std::string> DeletionEntry(std::string_view path) {
    if (!FitsOneEntry(path)) return std::nullopt;
    return "NUL=" + std::string(path);
}

std::optional<std::string> RenameEntry(std::string_view existing, std::string_view newName) {
    // A line that begins with "[" begins a section, one with ";" is a comment.
    if (!FitsOneEntry(existing) || !FitsOneEntry(newName) ||
        newName.find('=') != std::string_view::npos || newName.front() == '[' ||
        newName.front() == ';') {
        return std::nullopt;
    }
    std::string entry(newName);
    entry += '=';
    entry += existing;
    return entry;
}

std::optional<std::string> AppendRenameEntry(std::string_view section, std::string_view entry) {
    if (!FitsSection(section.size(), entry.size())) return std::nullopt;
    std::string block;
    block.reserve(section.size() + entry.size() + 2);
    block.append(section);
    block.append(entry);
    block.push_back('\0');
    block.push_back('\0');
    return block;
}

std::optional<RenameSection> ReadRenameSection(std::string_view file) {
    if (file.substr(0, 2) == "\xFF\xFE" || file.substr(0, 2) == "\xFE\xFF") return std::nullopt;
    RenameSection section;
    // The mark of a file in UTF-8 is no part of its first line.
    section.linesBegin = file.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0;
    section.addAt = file.size();
    bool inside = false;
    size_t at = section.linesBegin;
    while (at < file.size()) {
        const size_t begin = at;
        const size_t lineFeed = file.find('\n', at);
        const size_t end = lineFeed == std::string_view::npos ? file.size() : lineFeed + 1;
        at = end;
        std::string_view line = file.substr(begin, end - begin);
        if (std::optional<std::string_view> name = SectionName(line)) {
            // Only the first section of that name counts, as for the profile
            // functions.
            if (inside) break;
            inside = !section.found && EqualsAsciiIgnoreCase(*name, "rename");
            if (inside) {
                section.found = true;
                section.addAt = end;
            }
            continue;
        }
        if (!inside) continue;
        const std::string_view text = Trimmed(line);
        if (text.empty() || text.front() == ';') continue;
        RenameSectionEntry entry;
        entry.begin = begin;
        entry.end = end;
        const size_t equals = text.find('=');
        entry.hasValue = equals != std::string_view::npos;
        entry.key = Trimmed(text.substr(0, equals));
        if (entry.hasValue) entry.value = Trimmed(text.substr(equals + 1));
        section.addAt = end;
        section.read.append(entry.key);
        if (entry.hasValue) {
            section.read.push_back('=');
            section.read.append(entry.value);
        }
        section.read.push_back('\0');
        section.entries.push_back(entry);
    }
    return section;
}

std::optional<std::string> AddRenameEntry(std::string_view file, std::string_view entry) {
    const std::optional<RenameSection> section = ReadRenameSection(file);
    if (!section || !FitsSection(section->read.size(), entry.size())) return std::nullopt;
    std::string lines;
    // The line before may end the file without its line end.
    const size_t at = section->addAt;
    if (at > section->linesBegin && file[at - 1] != '\n') lines.append(kLineEnd);
    if (!section->found) {
        lines.append("[rename]");
        lines.append(kLineEnd);
    }
    lines.append(entry);
    lines.append(kLineEnd);
    std::string added;
    added.reserve(file.size() + lines.size());
    added.append(file.substr(0, at));
    added.append(lines);
    added.append(file.substr(at));
    return added;
}

}  // namespace qs
