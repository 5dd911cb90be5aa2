// The command line with which the uninstaller starts its copy in the temporary
// folder.
#pragma once

#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"

namespace qs {

// The temporary copy's name begins with it, and so does the name of the folder
// of its own that the uninstaller makes for it in the temporary folder.
constexpr std::string_view kRemovalPrefix = "uni";

// The argument as it goes onto the command line: enclosed in double quotes when
// it holds a blank or a tab, else unchanged. Paths hold no double quotes.
std::string QuoteArgument(std::string_view argument);

// The copy's program name, "-delself", the uninstaller's path, and "-s" when
// silent, joined by single blanks.
std::string RemovalCommandLine(std::string_view copyPath, std::string_view uninstallerPath,
                               bool silent);

// The folder that the copy runs from, when the uninstaller made it for the copy:
// a folder whose name begins with kRemovalPrefix (in any case), right inside the
// temporary folder. Empty for a copy that lies in the temporary folder itself,
// or anywhere else: no other folder is the copy's to remove.
std::string OwnRemovalFolder(std::string_view copyPath, std::string_view temporaryFolder,
                             const LeadBytes& leadBytes);

}  // namespace qs
