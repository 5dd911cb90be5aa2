// The [rename] section of WININIT.INI, which Windows 95, 98 and Me carry out at
// their next start: a block of entries, each a zero-terminated "key=value",
// with one more zero after the last. "NUL=path" deletes a file; "new=existing"
// moves a file to a new name. Later systems read the file the same way when the
// delayed move of MoveFileEx is refused.
//
// The file is every program's: setup reads and writes its bytes itself and
// changes only the lines of its own entries. The profile functions would
// rewrite the whole section from what they read of it, and lose what they do
// not read back as it was (comments, lines without "=", a byte of another
// code page than the one they read the file in).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// own), blanks at either end (the read takes them off), an "=" in the new name
// (it would split the key), a new name that begins with "[" or ";" (the line
// would be read as a section's name or a comment), or an empty path.
std::optional<std::string> RenameEntry(std::string_view existing, std::string_view newName);

// The complete section with the entry added after the existing ones, which stay
// in their order: ready for the write, final zero included. `section` is what
// the read returned, entries with their zeros and without the final one. Nothing
// when the result would not fit kRenameSectionSize, or when the read may have
// been cut short (it then returns exactly kRenameSectionSize - 2 characters), so
// that writing the section back would lose entries.
std::optional<std::string> AppendRenameEntry(std::string_view section, std::string_view entry);

// One line of the [rename] section that the profile functions read as an
// entry: neither blank nor a comment (";" first).
struct RenameSectionEntry {
    // Before its first "=" and after it, without the blanks around them, as
    // the profile functions read them. A line without "=" is all key.
    std::string_view key;
    std::string_view value;
    bool hasValue = false;
    // The line's bytes in the file, its line end included.
    size_t begin = 0;
    size_t end = 0;
};

// Where the [rename] section lies in the bytes of WININIT.INI: the lines from
// its "[rename]" (the first, in any letter case) up to the next section.
struct RenameSection {
    // Where the file's first line begins (after the mark of a file in UTF-8).
    size_t linesBegin = 0;
    bool found = false;
    std::vector<RenameSectionEntry> entries;
    // Where an entry added last goes: after the section's last entry, or
    // after its name when it has none; at the end of the file without one.
    size_t addAt = 0;
    // What the profile functions' read of the section returns: its entries,
    // each with its zero, without the final one (see AppendRenameEntry).
    std::string read;
};

// The [rename] section of the file's bytes (ANSI, lines ended by LF or CR LF,
// the last one perhaps by the end of the file). Nothing for a file in UTF-16,
// which this program does not write as bytes.
std::optional<RenameSection> ReadRenameSection(std::string_view file);

// The file with the entry added after the existing entries of its [rename]
// section, which is made at the end of the file when there is none (and the
// file when it is empty), each line new that setup writes ending in CR LF:
// every other byte as it was. Nothing when the file cannot be edited as bytes,
// or when AppendRenameEntry would refuse the entry for the section as the
// profile functions read it: the file is then left as it was.
std::optional<std::string> AddRenameEntry(std::string_view file, std::string_view entry);

}  // namespace qs
