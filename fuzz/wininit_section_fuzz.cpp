// Any section as the read returns it and any paths: the new section never
// outgrows its buffer, keeps the earlier entries as they were, and no entry can
// be read back as more than one. The same bytes as a whole WININIT.INI: an
// entry added or taken out changes only its own line, and the section reads
// back with exactly the entries it should hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/core/restart_queue.h"
#include "base/core/wininit_section.h"

using namespace qs;

namespace {

void CheckEntry(const std::optional<std::string>& entry, std::string_view key) {
    if (!entry) return;
    if (entry->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
    if (entry->substr(0, entry->find('=')) != key) std::abort();
}

// The entries of the file's section as the profile functions read them, one
// after the other.
std::string ReadOf(std::string_view file) {
    const std::optional<RenameSection> section = ReadRenameSection(file);
    if (!section) std::abort();
    return section->read;
}

void CheckAdded(std::string_view file, std::string_view entry) {
    const std::optional<RenameSection> before = ReadRenameSection(file);
    const std::optional<std::string> added = AddRenameEntry(file, entry);
    if (!added) return;
    if (!before) std::abort();
    // The file's bytes before and after the place of the new line are kept.
    const size_t at = before->addAt;
    const size_t after = file.size() - at;
    if (added->size() < file.size() + entry.size() + 2 ||
        added->compare(0, at, file.substr(0, at)) != 0 ||
        added->compare(added->size() - after, after, file.substr(at)) != 0) {
        std::abort();
    }
    // Read back, the section holds the earlier entries and the new one last,
    // within the buffer.
    const std::optional<RenameSection> section = ReadRenameSection(*added);
    if (!section || !section->found || section->read.size() + 1 > kRenameSectionSize ||
        section->entries.size() != before->entries.size() + 1 ||
        section->read != before->read + std::string(entry) + '\0') {
        std::abort();
    }
}

bool IsNul(std::string_view key) {
    if (key.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if ((key[i] | 0x20) != "nul"[i]) return false;
    }
    return true;
}

void CheckCancelled(std::string_view file, CancelledWork what) {
    // Names of an odd length are the ones asked about.
    const auto isTarget = [](std::string_view path) { return path.size() % 2 == 1; };
    const std::optional<Cancellation<std::string>> cancelled =
        CancelInWininit(file, isTarget, what);
    const std::optional<RenameSection> section = ReadRenameSection(file);
    if (!cancelled) {
        if (section && section->read.size() < kRenameSectionSize - 2) std::abort();
        return;
    }
    if (!cancelled->changed) {
        if (cancelled->kept != file || !cancelled->leftovers.empty()) std::abort();
        return;
    }
    // What the section should read as now, and which leftovers.
    std::string read;
    size_t leftovers = 0;
    size_t removed = 0;
    for (const RenameSectionEntry& entry : section->entries) {
        const bool deletion = IsNul(entry.key);
        const bool goes = entry.hasValue && isTarget(deletion ? entry.value : entry.key) &&
                          (what == CancelledWork::kReplacementAndDeletion || !deletion);
        if (goes) {
            removed += entry.end - entry.begin;
            if (!deletion) ++leftovers;
            continue;
        }
        read.append(entry.key);
        if (entry.hasValue) read.append("=").append(entry.value);
        read.push_back('\0');
    }
    if (ReadOf(cancelled->kept) != read || cancelled->leftovers.size() != leftovers ||
        cancelled->kept.size() + removed != file.size()) {
        std::abort();
    }
    // Outside the section's entries, every byte is where it was.
    const size_t first = section->entries.front().begin;
    const size_t tail = file.size() - section->entries.back().end;
    if (cancelled->kept.compare(0, first, file.substr(0, first)) != 0 ||
        cancelled->kept.compare(cancelled->kept.size() - tail, tail,
                                file.substr(file.size() - tail)) != 0) {
        std::abort();
    }
    // Nothing is left to take out.
    const auto again = CancelInWininit(cancelled->kept, isTarget, what);
    if (!again || again->changed) std::abort();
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
        if (block) {
            if (block->size() > kRenameSectionSize) std::abort();
            if (block->compare(0, section.size(), section) != 0) std::abort();
            if (block->substr(section.size()) != *entry + std::string(2, '\0')) std::abort();
        }
        // The same bytes as the whole file, and after an entry of the
        // section stretched the same way.
        CheckAdded(sectionPart, *entry);
        CheckAdded("[rename]\r\n" + std::string(stretch, 'a') + "=\r\n" + std::string(sectionPart),
                   *entry);
    }
    CheckCancelled(sectionPart, CancelledWork::kReplacementAndDeletion);
    CheckCancelled(sectionPart, CancelledWork::kReplacement);
    return 0;
}
