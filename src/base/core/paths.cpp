#include "base/core/paths.h"

#include "base/core/text.h"

namespace qs {

bool EndsWithSeparator(std::string_view path, const LeadBytes& leadBytes) {
    return LengthWithoutTrailing(path, kSeparators, leadBytes) < path.size();
}

std::string_view WithoutTrailingSeparator(std::string_view path, const LeadBytes& leadBytes) {
    // A separator is one byte, so one character off the end is one byte off.
    if (EndsWithSeparator(path, leadBytes)) path.remove_suffix(1);
    return path;
}

std::string DriveAndDirectory(std::string_view path, const LeadBytes& leadBytes) {
    size_t lastSeparator = FindLastOf(path, kSeparators, leadBytes);
    if (lastSeparator != std::string_view::npos)
        return std::string(path.substr(0, lastSeparator + 1));
    if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
    return {};
}

std::string JoinPath(std::string_view folder, std::string_view name, const LeadBytes& leadBytes) {
    std::string path(folder);
    if (path.empty() || !EndsWithSeparator(path, leadBytes)) path += '\\';
    path += name;
    return path;
}

std::string GetParentFolder(std::string_view path, const LeadBytes& leadBytes) {
    if (LengthWithoutTrailing(path, "\\", leadBytes) < path.size()) path.remove_suffix(1);
    size_t last = FindLastOf(path, "\\", leadBytes);
    if (last == std::string_view::npos || last == 0) return {};
    return std::string(path.substr(0, last));
}

std::optional<EntryInFolder> SplitFullPath(std::string_view full, const LeadBytes& leadBytes) {
    // Where the root ends: after "C:\", or after "\\server\share\".
    size_t root = std::string_view::npos;
    if (full.size() > 2 && full[1] == ':' && full[2] == '\\' && full[0] != '\\') {
        root = 3;
    } else if (full.size() > 2 && full.compare(0, 2, "\\\\") == 0 && full[2] != '.' &&
               full[2] != '?' && full[2] != '\\') {
        const std::string_view rest = full.substr(2);
        const size_t server = FindFirstOf(rest, "\\", leadBytes);
        if (server == std::string_view::npos) return std::nullopt;
        const size_t share = FindFirstOf(rest.substr(server + 1), "\\", leadBytes);
        if (share == std::string_view::npos || share == 0) return std::nullopt;
        root = 2 + server + 1 + share + 1;
    }
    if (root == std::string_view::npos || root >= full.size()) return std::nullopt;
    const size_t last = FindLastOf(full, "\\", leadBytes);
    if (last + 1 == full.size()) return std::nullopt;
    EntryInFolder parts;
    parts.root = std::string(full.substr(0, root));
    parts.folder = std::string(full.substr(0, last + 1 == root ? root : last));
    parts.name = std::string(full.substr(last + 1));
    return parts;
}

namespace {

bool StaysInsideFolderAsRead(std::string_view relative, const LeadBytes& leadBytes) {
    if (relative.empty()) return true;
    if (FindFirstOf(relative, kSeparators, leadBytes) == 0) return false;
    if (FindFirstOf(relative, ":", leadBytes) != std::string_view::npos) return false;
    int depth = 0;
    while (!relative.empty()) {
        size_t end = FindFirstOf(relative, kSeparators, leadBytes);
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

}  // namespace

size_t PathLength(std::string_view path, const LeadBytes& leadBytes) {
    if (!leadBytes.IsUtf8()) return path.size();
    // Every byte that begins a character counts one unit, and a character of
    // four bytes (beyond the Basic Multilingual Plane) two.
    size_t units = 0;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;
        if (byte >= 0xF0) ++units;
    }
    return units;
}

bool StaysInsideFolder(std::string_view relative, const LeadBytes& leadBytes) {
    // Code page 949 has lead bytes before which "\" is no valid second byte, and
    // a conversion may then take the two bytes apart. A name from a file must stay
    // inside however its bytes are read.
    return StaysInsideFolderAsRead(relative, leadBytes) &&
           StaysInsideFolderAsRead(relative, LeadBytes::SingleByte());
}

bool IsRelativePath(std::string_view path) {
    if (path.empty()) return false;
    if (path[0] == '\\' || path[0] == '/') return false;
    return !(path.size() >= 2 && path[1] == ':');
}

}  // namespace qs
