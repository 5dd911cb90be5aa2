// Rules for the shortcuts that setup makes, free of the shell's objects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/core/lead_bytes.h"

namespace qs {

// A shortcut target is copied into 512 bytes; the shortcut's own path becomes
// UTF-16 in 260 units. Longer ones are refused: the shortcut is not made.
constexpr size_t kMaxShortcutTarget = 511;
constexpr size_t kMaxShortcutPath = 259;

// One leading double quote dropped, then one trailing one.
std::string DropSurroundingQuotes(std::string_view target);

// "/" becomes "\", then blanks, tabs, CR, LF and "\" go from both ends:
// /Tools/Quillshot 6/ becomes Tools\Quillshot 6.
std::string NormalizeProgramGroup(std::string_view group, const LeadBytes& leadBytes);

// The folders to make, in order, for a (normalised) group under the Programs
// folder: every level up to each "\" after the first character, then the group
// itself.
std::vector<std::string> ProgramGroupFolders(std::string_view programs, std::string_view group,
                                             const LeadBytes& leadBytes);

// The Programs folder of the all-users scope counts only when it has at least
// this many characters; otherwise setup falls back to the current user.
constexpr size_t kMinCommonProgramsLength = 4;

}  // namespace qs
