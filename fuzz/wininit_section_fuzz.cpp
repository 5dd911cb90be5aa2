// Any section as the read returns it and any paths: the new section never
// outgrows its buffer, keeps the earlier entries as they were, and no entry can
// be read back as more than one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/core/wininit_section.h"

using namespace qs;

namespace {

void CheckEntry(const std::optional<std::string>& entry, std::string_view key) {
    if (!entry) return;
    if (entry->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
    if (entry->substr(0, entry->find('=')) != key) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // section \x01 first path \x01 second path; the section is stretched by a
    // length taken from the input, so that the buffer's edge is reached.
    size_t first = text.find('\x01');
    size_t second = first == std::string_view::npos ? first : text.find('\x01', first + 1);
    std::string_view sectionPart = text.substr(0, first);
    std::string_view existing =
        first == std::string_view::npos ? "" : text.substr(first + 1, second - first - 1);
    std::string_view newName = second == std::string_view::npos ? "" : text.substr(second + 1);
    size_t stretch = sectionPart.empty() ? 0 : static_cast<uint8_t>(sectionPart[0]) * 64;
    std::string section = std::string(stretch, 'a') + std::string(sectionPart);

    std::optional<std::string> deletion = DeletionEntry(existing);
    CheckEntry(deletion, "NUL");
    std::optional<std::string> rename = RenameEntry(existing, newName);
    CheckEntry(rename, newName);

    for (const std::optional<std::string>& entry : {deletion, rename}) {
        if (!entry) continue;
        std::optional<std::string> block = AppendRenameEntry(section, *entry);
        if (!block) continue;
        if (block->size() > kRenameSectionSize) std::abort();
        if (block->compare(0, section.size(), section) != 0) std::abort();
        if (block->substr(section.size()) != *entry + std::string(2, '\0')) std::abort();
    }
    return 0;
}
