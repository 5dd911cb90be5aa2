// Recovering the program group of an earlier installation from the shortcut
// lines of its uninstall log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"

namespace qs {

// The group a fresh installation gets, and the one kept when no log names one.
constexpr std::string_view kDefaultProgramGroup = "Quillshot 6";

// The Programs and Startup folders of one scope as the log's shortcut paths are
// compared with them: lower-cased, the Programs folder ending in a backslash.
struct ShortcutFolders {
    std::string programs;
    std::string startup;
};
ShortcutFolders MatchingFolders(std::string_view programs, std::string_view startup,
                                const LeadBytes& leadBytes);

// The program group that one log line names: a "Shell Link: " line whose path,
// ignoring case, begins with the Programs folder and does not contain the Startup
// folder anywhere. The group is the parent folder of the rest of the path after
// the Programs folder, as the line writes it; empty for a shortcut directly in
// Programs. An unreadable Startup folder is empty and so contained in every path:
// then no line names a group.
std::optional<std::string> ProgramGroupOfLine(std::string_view line, const ShortcutFolders& folders,
                                              const LeadBytes& leadBytes);

}  // namespace qs
