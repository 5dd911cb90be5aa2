/*
 * Cuts a path after its last separator, or failing that after a drive colon: "C:a.exe" gives "C:".
 */
#include "app/core/paths.h"

namespace qs {

std::string DriveAndDirectory(std::string_view path) {
    size_t lastSeparator = path.find_last_of("\\/");
    if (lastSeparator != std::string_view::npos)
        return std::string(path.substr(0, lastSeparator + 1));
    if (path.size() >= 2 && path[1] == ':')
        return std::string(path.substr(0, 2));
    return {};
}

}  // namespace qs
