// The command line with which the uninstaller starts its copy in the temporary
// folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"
#include "base/core/startup_args.h"

namespace qs {

// The temporary copy's name begins with it, and so does the name of the folder
// of its own that the uninstaller makes for it in the temporary folder.
constexpr std::string_view kRemovalPrefix = "uni";

// The argument as it goes onto the command line: enclosed in double quotes when
// it holds a blank or a tab, else unchanged. Paths hold no double quotes.
std::string QuoteArgument(std::string_view argument);

// What the uninstaller passes on to its copy. The diagnostic log goes down as
// the handle the uninstaller opened, in the hand-over, never by its name.
struct RemovalSwitches {
    bool silent = false;
    bool quiet = false;
    std::optional<HandOver> handOver;
};

// The copy's program name, "-delself", the uninstaller's path, then "-s" when
// silent, "-quiet" when quiet, and the hand-over's handles, joined by single
// blanks.
std::string RemovalCommandLine(std::string_view copyPath, std::string_view uninstallerPath,
                               const RemovalSwitches& switches);

// The folder that the copy runs from, when the uninstaller made it for the copy:
// a folder whose name begins with kRemovalPrefix (in any case), right inside the
// temporary folder. Empty for a copy that lies in the temporary folder itself,
// or anywhere else: no other folder is the copy's to remove.
std::string OwnRemovalFolder(std::string_view copyPath, std::string_view temporaryFolder,
                             const LeadBytes& leadBytes);

}  // namespace qs
