#include "uninstall/core/removal_command.h"

namespace qs {

std::string QuoteArgument(std::string_view argument) {
    if (argument.find_first_of(" \t") == std::string_view::npos) return std::string(argument);
    std::string quoted = "\"";
    quoted += argument;
    quoted += '"';
    return quoted;
}

std::string RemovalCommandLine(std::string_view copyPath, std::string_view uninstallerPath,
                               bool silent) {
    std::string line = QuoteArgument(copyPath);
    line += " -delself ";
    line += QuoteArgument(uninstallerPath);
    if (silent) line += " -s";
    return line;
}

}  // namespace qs
