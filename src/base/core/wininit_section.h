// The [rename] section of WININIT.INI, which Windows 95, 98 and Me carry out at
// their next start: a block of entries, each a zero-terminated "key=value",
// with one more zero after the last. "NUL=path" deletes a file; "new=existing"
// moves a file to a new name. Later systems read the file the same way when the
// delayed move of MoveFileEx is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qs {

// The section is read and written whole through a buffer of this many bytes,
// entries, their zeros and the final zero included.
constexpr size_t kRenameSectionSize = 16384;

// The entry that deletes a file at the next start. Nothing when the path cannot
// be written as an entry (see RenameEntry).
std::optional<std::string> DeletionEntry(std::string_view path);

// The entry that moves the existing file to the new name at the next start: the
// new name is the key. Nothing when either path would be read back as something
// else: a line break or a zero inside it (the rest would become an entry of its
// own), an "=" in the new name (it would split the key), or an empty path.
std::optional<std::string> RenameEntry(std::string_view existing, std::string_view newName);

// The complete section with the entry added after the existing ones, which stay
// in their order: ready for the write, final zero included. `section` is what
// the read returned, entries with their zeros and without the final one. Nothing
// when the result would not fit kRenameSectionSize, or when the read may have
// been cut short (it then returns exactly kRenameSectionSize - 2 characters), so
// that writing the section back would lose entries.
std::optional<std::string> AppendRenameEntry(std::string_view section, std::string_view entry);

}  // namespace qs
