#include "uninstall/core/removal_command.h"

#include "base/core/paths.h"
#include "base/core/text.h"

namespace qs {

std::string QuoteArgument(std::string_view argument) {
    if (argument.find_first_of(" \t") == std::string_view::npos) return std::string(argument);
    std::string quoted = "\"";
    quoted += argument;
    quoted += '"';
    return quoted;
}

std::string RemovalCommandLine(std::string_view copyPath, std::string_view uninstallerPath,
                               const RemovalSwitches& switches) {
    std::string line = QuoteArgument(copyPath);
    line += " -delself ";
    line += QuoteArgument(uninstallerPath);
    if (switches.silent) line += " -s";
    if (switches.quiet) line += " -quiet";
    if (switches.handOver) {
        for (const std::string& argument : HandOverArguments(*switches.handOver))
            line += " " + argument;
    }
    return line;
}

std::string OwnRemovalFolder(std::string_view copyPath, std::string_view temporaryFolder,
                             const LeadBytes& leadBytes) {
    const std::string folderWithSeparator = DriveAndDirectory(copyPath, leadBytes);
    const std::string_view folder = WithoutTrailingSeparator(folderWithSeparator, leadBytes);
    const size_t nameStart = FindLastOf(folder, kSeparators, leadBytes);
    if (nameStart == std::string_view::npos) return {};
    const std::string_view name = folder.substr(nameStart + 1);
    const std::string_view parent = folder.substr(0, nameStart);
    // The name must be longer than the prefix: "uni" alone is refused, "UNI1" passes. An empty
    // temporary folder matches nothing, even when the parent is empty too.
    if (name.size() <= kRemovalPrefix.size() ||
        !EqualsIgnoreCase(name.substr(0, kRemovalPrefix.size()), kRemovalPrefix, leadBytes) ||
        !EqualsIgnoreCase(WithoutTrailingSeparator(parent, leadBytes),
                          WithoutTrailingSeparator(temporaryFolder, leadBytes), leadBytes) ||
        WithoutTrailingSeparator(temporaryFolder, leadBytes).empty()) {
        return {};
    }
    return std::string(folder);
}

}  // namespace qs
