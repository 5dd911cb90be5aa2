#include "uninstall/core/removal_command.h"

#include "base/core/paths.h"
#include "base/core/text.h"

namespace qs {
namespace {

std::string_view WithoutTrailingSeparator(std::string_view path) {
    if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
    return path;
}

}  // namespace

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

std::string OwnRemovalFolder(std::string_view copyPath, std::string_view temporaryFolder) {
    const std::string folderWithSeparator = DriveAndDirectory(copyPath);
    const std::string_view folder = WithoutTrailingSeparator(folderWithSeparator);
    const size_t nameStart = folder.find_last_of("\\/");
    if (nameStart == std::string_view::npos) return {};
    const std::string_view name = folder.substr(nameStart + 1);
    const std::string_view parent = folder.substr(0, nameStart);
    if (name.size() <= kRemovalPrefix.size() ||
        !EqualsIgnoreCase(name.substr(0, kRemovalPrefix.size()), kRemovalPrefix) ||
        !EqualsIgnoreCase(WithoutTrailingSeparator(parent),
                          WithoutTrailingSeparator(temporaryFolder)) ||
        WithoutTrailingSeparator(temporaryFolder).empty()) {
        return {};
    }
    return std::string(folder);
}

}  // namespace qs
