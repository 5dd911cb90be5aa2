// The folder levels that a path passes through below the folder it was built
// from. Setup and the uninstaller run with administrator rights in folders that
// others can shape: a level that someone has replaced with a link (a junction,
// a mount point, a symbolic link) would carry their work into a folder of the
// link's choosing, so each such level is looked at before anything is done
// through it. Paths are read character by character, by the code page's lead
// bytes, as the system reads them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/core/lead_bytes.h"

namespace qs {

// `path` ends in `relative`, the part that a script or log line (or the sweep
// of a program group) named below its folder; the folder before it is trusted
// as it is. The levels are the path up to each separator inside `relative`, in
// order: help\en\*.htm in C:\Q gives C:\Q\help and C:\Q\help\en. A level whose
// last segment is "." or ".." stands for a level above it, one already in the
// list or the folder itself, and is left out, as is an empty segment.
//
// Nothing when a segment ends in a dot or a blank: Windows drops those from the
// end of a path but keeps them inside one, so a level looked at on its own
// would not be the level that the whole path goes through.
std::optional<std::vector<std::string>> FolderLevelsBelow(std::string_view path,
                                                          size_t relativeLength,
                                                          const LeadBytes& leadBytes);

// The path of an entry without the separators that end it: C:\Q\help\ names
// the folder that C:\Q\help names, but a lookup spelt with the separator goes
// through a link to what it points to (Wine does, as POSIX asks). A root
// (C:\ or \) keeps its separator, as does a path of nothing else.
std::string_view WithoutTrailingSeparators(std::string_view path, const LeadBytes& leadBytes);

}  // namespace qs
