#include "install/core/placement_rules.h"

#include "base/core/paths.h"
#include "base/core/text.h"

namespace qs {
namespace {

// Past `count` components of the path from `position`, each with the
// separators before it: a doubled separator names no component.
size_t SkipComponents(std::string_view path, size_t position, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        while (position < path.size() && path[position] == '\\') ++position;
        size_t end = path.find('\\', position);
        position = end == std::string_view::npos ? path.size() : end;
    }
    return position;
}

// How many leading characters of the path (separators already "\") name its
// root, which exists or not but is never made.
size_t RootLength(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') return 2;  // C:\... and C:...
    if (path.size() < 2 || path[0] != '\\' || path[1] != '\\')
        return 0;  // relative, or \ of the current drive
    if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && path[3] == '\\') {
        std::string_view first = path.substr(4, SkipComponents(path, 4, 1) - 4);
        bool unc = EqualsIgnoreCase(first, "unc");
        return SkipComponents(path, 4, unc ? 3 : 1);  // \\?\UNC\server\share or \\?\C:
    }
    return SkipComponents(path, 2, 2);  // \\server\share
}

}  // namespace

std::string FolderWithSeparator(std::string_view folder) {
    return JoinPath(folder, "");
}

bool SameFolderText(std::string_view a, std::string_view b) {
    return EqualsIgnoreCase(FolderWithSeparator(a), FolderWithSeparator(b));
}

PatternFolders FoldersForPattern(std::string_view pattern, std::string_view sourceFolder,
                                 std::string_view destinationFolder) {
    size_t last = pattern.find_last_of("\\/");
    if (last == std::string_view::npos)
        return {std::string(sourceFolder), std::string(destinationFolder)};
    std::string_view folderPart = pattern.substr(0, last);
    return {JoinPath(sourceFolder, folderPart), JoinPath(destinationFolder, folderPart)};
}

std::vector<std::string> FolderChain(std::string_view destination) {
    std::string path(destination);
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t' || path.back() == '\r' ||
                             path.back() == '\n' || path.back() == '\\')) {
        path.pop_back();
    }
    std::vector<std::string> chain;
    // The separator that ends the root, or a "\" that starts the path (the root
    // of the current drive), is no level; doubled separators name none either.
    for (size_t position = RootLength(path) + 1; position < path.size(); ++position) {
        if (path[position] == '\\' && path[position - 1] != '\\')
            chain.push_back(path.substr(0, position));
    }
    return chain;
}

std::optional<std::string> ListingKey(std::string_view name) {
    if (name.empty() || name.back() == '.' || name.back() == ' ') return std::nullopt;
    std::string key;
    key.reserve(name.size());
    for (char c : name) {
        if (c == '~' || static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        key += AsciiToLower(c);
    }
    return key;
}

bool IsWildcardPattern(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

bool SameFileIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.index != 0 && a.index == b.index && a.volumeSerial == b.volumeSerial;
}

}  // namespace qs
