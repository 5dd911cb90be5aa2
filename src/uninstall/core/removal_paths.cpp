/*
 * Builds and checks the paths that removal acts on, from log text that may hold anything. It works
 * on strings alone and never asks the file system. A name that leaves the folder, or a path too
 * long for the buffer, comes back as nullopt, which the callers take as nothing to do for that
 * line or entry. Lead bytes go along nearly everywhere, since the second byte of a double-byte
 * character can equal a backslash.
 */
#include "uninstall/core/removal_paths.h"

#include "base/core/file_names.h"
#include "base/core/paths.h"
#include "base/core/text.h"

namespace qs {
namespace {

std::optional<std::string> WithinPathBuffer(std::string path, const LeadBytes& leadBytes) {
    if (!FitsPathBuffer(path, leadBytes)) return std::nullopt;
    return path;
}

}  // namespace

std::string FolderEntryPath(std::string_view folder, std::string_view name,
                            const LeadBytes& leadBytes) {
    // Unlike JoinPath, no folder puts no separator before the name.
    return folder.empty() ? std::string(name) : JoinPath(folder, name, leadBytes);
}

std::optional<std::string> MatchSearchPath(std::string_view folder, std::string_view pattern,
                                           const LeadBytes& leadBytes) {
    return WithinPathBuffer(FolderEntryPath(folder, pattern, leadBytes), leadBytes);
}

std::optional<std::string> MatchEntryPath(std::string_view folder, std::string_view pattern,
                                          std::string_view entryName, const LeadBytes& leadBytes) {
    // "." and "..", and names of nothing but dots and blanks, which Windows
    // trims to the folder itself, name no file of the folder.
    if (entryName.empty() || entryName == "." ||
        FindFirstOf(entryName, kSeparators, leadBytes) != std::string_view::npos ||
        !StaysInsideFolder(entryName, leadBytes)) {
        return std::nullopt;
    }
    // The search takes "/" as a separator as well; the entry must be deleted
    // where the search found it, never a file of the same name elsewhere.
    size_t lastSeparator = FindLastOf(pattern, kSeparators, leadBytes);
    std::string_view subfolder = lastSeparator == std::string_view::npos
                                     ? std::string_view{}
                                     : pattern.substr(0, lastSeparator + 1);
    std::string path = FolderEntryPath(folder, subfolder, leadBytes);
    path += entryName;
    // Checked again although the search path fitted: "*.c" is three characters, but the name it
    // finds can be far longer.
    return WithinPathBuffer(std::move(path), leadBytes);
}

std::string_view LastComponent(std::string_view name, const LeadBytes& leadBytes) {
    size_t lastSeparator = FindLastOf(name, kSeparators, leadBytes);
    return lastSeparator == std::string_view::npos ? name : name.substr(lastSeparator + 1);
}

bool NamesOneEntry(std::string_view name, const LeadBytes& leadBytes) {
    std::string_view last = LastComponent(name, leadBytes);
    // "readme." is refused because its trimmed length is 6 and its size 7; "data\" is refused
    // because nothing follows the separator.
    return !last.empty() && FindFirstOf(last, "*?<>\":", leadBytes) == std::string_view::npos &&
           LengthWithoutTrailing(last, ". ", leadBytes) == last.size();
}

std::optional<std::string_view> SafeRemovalName(std::string_view line, LineKind kind,
                                                const LeadBytes& leadBytes) {
    std::string_view name = RemovalName(line, kind);
    if (!StaysInsideFolder(name, leadBytes)) return std::nullopt;
    return name;
}

std::optional<std::string> SafeSubfolderPath(std::string_view folder, std::string_view name,
                                             const LeadBytes& leadBytes) {
    // The name is tested before the join, while an absolute path or a drive in it can still be
    // told from the folder's own.
    if (!StaysInsideFolder(name, leadBytes)) return std::nullopt;
    return WithinPathBuffer(FolderEntryPath(folder, name, leadBytes), leadBytes);
}

bool IsSparedPath(std::string_view path, std::string_view spared, const LeadBytes& leadBytes) {
    return !spared.empty() && NameKey(path, leadBytes) == NameKey(spared, leadBytes);
}

bool IsShortcutPath(std::string_view path) {
    constexpr std::string_view kExtension = ".lnk";
    // The size test must come first: for a path shorter than four characters the subtraction would
    // wrap round and substr would throw.
    return path.size() >= kExtension.size() &&
           EqualsIgnoreCase(path.substr(path.size() - kExtension.size()), kExtension);
}

std::string NextFolderUp(std::string_view folder, const LeadBytes& leadBytes) {
    std::string parent = GetParentFolder(folder, leadBytes);
    // The empty result is what ends the loop in RemoveFolderAndEmptyParents.
    if (parent.size() == 2 && parent[1] == ':') return {};
    return parent;
}

}  // namespace qs
