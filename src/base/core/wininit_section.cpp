#include "base/core/wininit_section.h"

namespace qs {
namespace {

// A line break would end the entry inside the file and start another one; a
// zero would end it inside the block.
bool FitsOneEntry(std::string_view text) {
    return !text.empty() &&
           text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> DeletionEntry(std::string_view path) {
    if (!FitsOneEntry(path)) return std::nullopt;
    return "NUL=" + std::string(path);
}

std::optional<std::string> RenameEntry(std::string_view existing, std::string_view newName) {
    if (!FitsOneEntry(existing) || !FitsOneEntry(newName) ||
        newName.find('=') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string entry(newName);
    entry += '=';
    entry += existing;
    return entry;
}

std::optional<std::string> AppendRenameEntry(std::string_view section, std::string_view entry) {
    // A read that filled the buffer may have cut the section short.
    if (section.size() >= kRenameSectionSize - 2) return std::nullopt;
    // The entry, its zero and the final zero follow the existing entries.
    if (entry.size() + 2 > kRenameSectionSize - section.size()) return std::nullopt;
    std::string block;
    block.reserve(section.size() + entry.size() + 2);
    block.append(section);
    block.append(entry);
    block.push_back('\0');
    block.push_back('\0');
    return block;
}

}  // namespace qs
