#include "install/core/placement_rules.h"

#include "base/core/paths.h"
#include "base/core/text.h"

namespace qs {
namespace {

// Past `count` components of the path from `position`, each with the
// separators before it: a doubled separator names no component.
size_t SkipComponents(std::string_view path, size_t position, size_t count,
                      const LeadBytes& leadBytes) {
    for (size_t i = 0; i < count; ++i) {
        while (position < path.size() && path[position] == '\\') ++position;
        size_t end = FindFirstOf(path, "\\", leadBytes, position);
        position = end == std::string_view::npos ? path.size() : end;
    }
    return position;
}

// How many leading characters of the path (separators already "\") name its
// root, which exists or not but is never made.
size_t RootLength(std::string_view path, const LeadBytes& leadBytes) {
    // No code page has ":" as the second byte of a character: a byte of ":" is
    // taken for a colon wherever it stands, as the system's own path rules do.
    if (path.size() >= 2 && path[1] == ':') return 2;  // C:\... and C:...
    if (path.size() < 2 || path[0] != '\\' || path[1] != '\\')
        return 0;  // relative, or \ of the current drive
    if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && path[3] == '\\') {
        std::string_view first = path.substr(4, SkipComponents(path, 4, 1, leadBytes) - 4);
        bool unc = EqualsIgnoreCase(first, "unc", leadBytes);
        return SkipComponents(path, 4, unc ? 3 : 1, leadBytes);  // \\?\UNC\server\share or \\?\C:
    }
    return SkipComponents(path, 2, 2, leadBytes);  // \\server\share
}

}  // namespace

std::string FolderWithSeparator(std::string_view folder, const LeadBytes& leadBytes) {
    return JoinPath(folder, "", leadBytes);
}

bool SameFolderText(std::string_view a, std::string_view b, const LeadBytes& leadBytes) {
    return EqualsIgnoreCase(FolderWithSeparator(a, leadBytes), FolderWithSeparator(b, leadBytes),
                            leadBytes);
}

PatternFolders FoldersForPattern(std::string_view pattern, std::string_view sourceFolder,
                                 std::string_view destinationFolder, const LeadBytes& leadBytes) {
    size_t last = FindLastOf(pattern, kSeparators, leadBytes);
    if (last == std::string_view::npos)
        return {std::string(sourceFolder), std::string(destinationFolder), std::string(pattern)};
    std::string_view folderPart = pattern.substr(0, last);
    return {JoinPath(sourceFolder, folderPart, leadBytes),
            JoinPath(destinationFolder, folderPart, leadBytes),
            std::string(pattern.substr(last + 1))};
}

std::vector<std::string> FolderChain(std::string_view destination, const LeadBytes& leadBytes) {
    std::string path(destination);
    for (size_t i = 0; i < path.size(); i = leadBytes.Next(path, i)) {
        if (path[i] == '/' && !leadBytes.IsLead(path[i])) path[i] = '\\';
    }
    path.resize(LengthWithoutTrailing(path, " \t\r\n\\", leadBytes));
    std::vector<std::string> chain;
    // The separator that ends the root, or a "\" that starts the path (the root
    // of the current drive), is no level; doubled separators name none either.
    const size_t root = RootLength(path, leadBytes);
    if (root >= path.size()) return chain;
    bool afterSeparator = path[root] == '\\';
    for (size_t i = leadBytes.Next(path, root); i < path.size(); i = leadBytes.Next(path, i)) {
        const bool separator = path[i] == '\\' && !leadBytes.IsLead(path[i]);
        if (separator && !afterSeparator) chain.push_back(path.substr(0, i));
        afterSeparator = separator;
    }
    return chain;
}

bool IsWildcardPattern(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

std::optional<std::string> NtObjectPath(std::string_view fullPath) {
    auto isDriveLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    if (fullPath.size() >= 3 && isDriveLetter(fullPath[0]) && fullPath[1] == ':' &&
        isSeparator(fullPath[2]))
        return "\\??\\" + std::string(fullPath);
    if (fullPath.size() > 4 && isSeparator(fullPath[0]) && isSeparator(fullPath[1]) &&
        (fullPath[2] == '?' || fullPath[2] == '.') && isSeparator(fullPath[3]))
        return "\\??\\" + std::string(fullPath.substr(4));
    if (fullPath.size() > 2 && isSeparator(fullPath[0]) && isSeparator(fullPath[1]) &&
        !isSeparator(fullPath[2]))
        return "\\??\\UNC\\" + std::string(fullPath.substr(2));
    return std::nullopt;
}

bool SameFileIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.index != 0 && a.index == b.index && a.volumeSerial == b.volumeSerial;
}

}  // namespace qs
