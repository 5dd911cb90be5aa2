// The command line with which the uninstaller starts its copy in the temporary
// folder.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// The argument as it goes onto the command line: enclosed in double quotes when
// it holds a blank or a tab, else unchanged. Paths hold no double quotes.
std::string QuoteArgument(std::string_view argument);

// The copy's program name, "-delself", the uninstaller's path, and "-s" when
// silent, joined by single blanks.
std::string RemovalCommandLine(std::string_view copyPath, std::string_view uninstallerPath,
                               bool silent);

}  // namespace qs
