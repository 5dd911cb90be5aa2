#include "base/core/paths.h"

namespace qs {

std::string DriveAndDirectory(std::string_view path) {
    size_t lastSeparator = path.find_last_of("\\/");
    if (lastSeparator != std::string_view::npos)
        return std::string(path.substr(0, lastSeparator + 1));
    if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
    return {};
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    path += name;
    return path;
}

std::string GetParentFolder(std::string_view path) {
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    size_t last = path.rfind('\\');
    if (last == std::string_view::npos || last == 0) return {};
    return std::string(path.substr(0, last));
}

bool StaysInsideFolder(std::string_view relative) {
    if (relative.empty()) return true;
    if (relative.front() == '\\' || relative.front() == '/') return false;
    if (relative.find(':') != std::string_view::npos) return false;
    int depth = 0;
    while (!relative.empty()) {
        size_t end = relative.find_first_of("\\/");
        std::string_view segment = relative.substr(0, end);
        relative = end == std::string_view::npos ? std::string_view{} : relative.substr(end + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (--depth < 0) return false;
            continue;
        }
        if (segment.find_first_not_of(". ") == std::string_view::npos) return false;
        ++depth;
    }
    return true;
}

}  // namespace qs
