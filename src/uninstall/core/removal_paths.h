// The paths that removal builds from the uninstall log: where a file line's
// name is looked for, which entries it may delete, which "Shell Link: " lines
// name a shortcut, and how far the walk up from a "Made Dir: " folder goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"
#include "log/core/log_lines.h"

namespace qs {

// folder + "\" + name, without the "\" when the folder is empty or already ends
// in "\" or "/": an empty folder leaves the name relative to the current folder.
std::string FolderEntryPath(std::string_view folder, std::string_view name,
                            const LeadBytes& leadBytes);

// The file search for a name or wildcard pattern in a folder. Nothing when the
// path does not fit a path buffer (kMaxPathLength characters): a shortened
// path would name another file, so such a search is not made at all.
std::optional<std::string> MatchSearchPath(std::string_view folder, std::string_view pattern,
                                           const LeadBytes& leadBytes);

// The path of an entry that the search found: the folder, the pattern's
// sub-folder part (up to and including its last "\" or "/"), the entry's name.
// Nothing when it does not fit a path buffer, or for an entry name that names no
// file of the folder ("." and "..", or only dots and blanks).
std::optional<std::string> MatchEntryPath(std::string_view folder, std::string_view pattern,
                                          std::string_view entryName, const LeadBytes& leadBytes);

// Whether a name can match no entry but the one it spells, so that it can be
// looked up by its path rather than searched for: its last component holds no
// wildcard (* and ?, nor <, > and ", which the file system's matching takes as
// wildcards too) and no ":" (a path would name a stream of a file where a
// search finds nothing), and does not end in a dot or a blank (a path drops
// them, a search does not). The entry's path is MatchEntryPath with the last
// component as the entry's name.
bool NamesOneEntry(std::string_view name, const LeadBytes& leadBytes);

// The last component of a name: what follows its last "\" or "/".
std::string_view LastComponent(std::string_view name, const LeadBytes& leadBytes);

// The name that a file line gives the removal pass (see RemovalName), when it
// stays inside the folder that the names are relative to. A log that names an
// absolute path, a drive or a climb with ".." gets nothing deleted for it.
std::optional<std::string_view> SafeRemovalName(std::string_view line, LineKind kind,
                                                const LeadBytes& leadBytes);

// The folder that a "Make Dir: " name stands for below the given folder, when
// the name stays inside it; nothing otherwise, or when the path would not fit a
// path buffer.
std::optional<std::string> SafeSubfolderPath(std::string_view folder, std::string_view name,
                                             const LeadBytes& leadBytes);

// Whether a path that the removal built names the spared file (the running
// uninstaller): the two compared as Windows reads a path, with its "." parts
// dropped, ".." applied and the dots and blanks at the end of its last part
// dropped, letter case aside. A log may spell the uninstaller's name so
// (".\QshUnInst.exe", ".\*.exe"); its deletion would fail while it runs, and
// be left to the restart.
bool IsSparedPath(std::string_view path, std::string_view spared, const LeadBytes& leadBytes);

// Whether a "Shell Link: " payload names a shortcut: a path ending in ".lnk", in
// any case. Nothing else is deleted for such a line.
bool IsShortcutPath(std::string_view path);

// The next folder of the walk up from a "Made Dir: " folder: its parent
// (GetParentFolder), or empty when the parent is a bare drive such as "C:".
// That names the drive's current folder, not the parent; the drive's root is
// where the walk ends in any case, since a root is never removed.
std::string NextFolderUp(std::string_view folder, const LeadBytes& leadBytes);

}  // namespace qs
