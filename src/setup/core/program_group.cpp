/*
 * Finds the program group in a log's shortcut lines. MatchingFolders prepares the two folders
 * once, and ProgramGroupOfLine then compares each line's lower-cased path with them but cuts the
 * group from the path as written.
 */
#include "setup/core/program_group.h"

#include "base/core/paths.h"
#include "base/core/text.h"
#include "log/core/log_lines.h"

namespace qs {

ShortcutFolders MatchingFolders(std::string_view programs, std::string_view startup,
                                const LeadBytes& leadBytes) {
    ShortcutFolders folders{AsciiLower(programs, leadBytes), AsciiLower(startup, leadBytes)};
    // The closing backslash makes the prefix end at a whole folder name: C:\Programs must not
    // match C:\Programs2\A.lnk.
    if (LengthWithoutTrailing(folders.programs, "\\", leadBytes) == folders.programs.size())
        folders.programs += '\\';
    return folders;
}

std::optional<std::string> ProgramGroupOfLine(std::string_view line, const ShortcutFolders& folders,
                                              const LeadBytes& leadBytes) {
    if (ClassifyLine(line) != LineKind::ShellLink) return std::nullopt;
    std::string_view path = LinePayload(line, LineKind::ShellLink);
    // Lower-casing keeps every character where it was, so positions in the
    // lower-cased path are positions in the path as written.
    std::string lower = AsciiLower(path, leadBytes);
    if (!StartsWith(lower, folders.programs) || lower.find(folders.startup) != std::string::npos)
        return std::nullopt;
    return GetParentFolder(path.substr(folders.programs.size()), leadBytes);
}

}  // namespace qs
