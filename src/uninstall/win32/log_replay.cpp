#include "uninstall/win32/log_replay.h"

#include <windows.h>

#include <string_view>

#include "base/core/text.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/file_attributes.h"
#include "base/win32/file_entry.h"
#include "base/win32/handles.h"
#include "base/win32/links.h"
#include "log/win32/log_file.h"
#include "uninstall/core/removal_paths.h"

namespace qs {
namespace {

// The file line kinds that the removal acts on when no single kind is asked for.
constexpr LineKind kFileKinds[] = {LineKind::FileCopy, LineKind::FileCopyX64, LineKind::FileCopyInd,
                                   LineKind::FileOverwrite, LineKind::FileDel};

bool IsFileKindToRemove(LineKind kind, std::optional<LineKind> onlyKind) {
    if (onlyKind) return kind == *onlyKind;
    for (LineKind fileKind : kFileKinds) {
        if (kind == fileKind) return true;
    }
    return false;
}

// Removes the folder and then each parent in turn, and stops at the first one
// that cannot be removed: it still holds something, or it is not there, or it
// is a link. RemoveDirectory would take a junction away whatever lies behind
// it, and a user's Programs folder may well be one.
void RemoveFolderAndEmptyParents(std::string folder) {
    while (!folder.empty() && !IsLinkAt(folder) && RemoveDirectoryA(folder.c_str()))
        folder = NextFolderUp(folder, AnsiLeadBytes());
}

// A shortcut in a folder that is a link (a program group replaced with a
// junction to someone else's folder) stays: deleting it would delete a file of
// theirs that has the shortcut's name.
void DeleteShortcut(const std::string& shortcut) {
    const size_t separator = FindLastOf(shortcut, kSeparators, AnsiLeadBytes());
    // Up to and with its separator, so that a shortcut at a drive's root asks
    // about the root, not about the drive's current folder.
    if (separator != std::string::npos && IsLinkAt(shortcut.substr(0, separator + 1))) return;
    (void)DeleteFileEntryAt(shortcut);
}

// Deletes one entry that a search or a lookup found, with its attributes as
// found. Sub-folders, "." and ".." among them, are never deleted, nor are their
// attributes changed. A file goes as itself (base/win32/file_entry.h): a link
// in its place as the link, or not at all where only what it points to could
// go; a read-only or hidden file has those attributes cleared first, and back
// if it cannot be deleted (a file in use stays as it was found), unless it has
// other names, whose attributes they are too.
bool DeleteEntry(const std::string& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    return DeleteFileEntry(path, attributes) == EntryDeletion::kDeleted;
}

}  // namespace

void ReplayLinksAndFolders(const std::string& logPath) {
    LogFileReader log(logPath);
    if (!log.IsOpen()) return;
    while (auto line = log.Next()) {
        if (ClassifyLine(*line) != LineKind::ShellLink) continue;
        std::string_view shortcut = LinePayload(*line, LineKind::ShellLink);
        // The log says where setup saved a shortcut; it is no licence to delete
        // anything else, whatever the file has come to say.
        if (IsShortcutPath(shortcut)) DeleteShortcut(std::string(shortcut));
    }
    log.Rewind();
    while (auto line = log.Next()) {
        if (ClassifyLine(*line) == LineKind::MadeDir)
            RemoveFolderAndEmptyParents(std::string(LinePayload(*line, LineKind::MadeDir)));
    }
}

void ReplayFileRemoval(const std::string& logPath, const std::string& folder,
                       std::optional<LineKind> onlyKind) {
    LogFileReader log(logPath);
    if (!log.IsOpen()) return;
    while (auto line = log.Next()) {
        LineKind kind = ClassifyLine(*line);
        if (kind == LineKind::None || !IsFileKindToRemove(kind, onlyKind)) continue;
        // A name that leaves the folder is passed over: the log may have been
        // written by anyone who could write into the installation folder.
        if (std::optional<std::string_view> name = SafeRemovalName(*line, kind, AnsiLeadBytes()))
            (void)DeleteMatchingFiles(*name, folder);
    }
    // Folders in file order: a logged folder that still holds a logged
    // sub-folder listed after it stays.
    log.Rewind();
    while (auto line = log.Next()) {
        if (ClassifyLine(*line) != LineKind::MakeDir) continue;
        RemoveEmptySubfolder(folder, LinePayload(*line, LineKind::MakeDir));
    }
}

void RemoveEmptySubfolder(std::string_view folder, std::string_view name) {
    std::optional<std::string> subfolder = SafeSubfolderPath(folder, name, AnsiLeadBytes());
    if (!subfolder || PassesThroughLink(*subfolder, name.size()) || IsLinkAt(*subfolder)) return;
    (void)RemoveDirectoryA(subfolder->c_str());
}

int32_t DeleteMatchingFiles(std::string_view pattern, std::string_view folder) {
    std::optional<std::string> searchPath = MatchSearchPath(folder, pattern, AnsiLeadBytes());
    if (!searchPath) return 0;
    // The pattern's own folders are looked at before the search enters them.
    if (PassesThroughLink(*searchPath, pattern.size())) return 0;
    if (NamesOneEntry(pattern, AnsiLeadBytes())) {
        // A name without wildcards can match only the entry it spells, whose
        // path is the search path itself: asking for that entry's attributes
        // finds it as the search would, in one call instead of three.
        const DWORD attributes = GetFileAttributesA(searchPath->c_str());
        if (!Exists(attributes)) return 0;
        return DeleteEntry(*searchPath, attributes) ? 1 : 0;
    }
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA(searchPath->c_str(), &entry));
    if (!search) return 0;
    int32_t deleted = 0;
    do {
        std::optional<std::string> path =
            MatchEntryPath(folder, pattern, entry.cFileName, AnsiLeadBytes());
        // The search has read the entry's attributes already.
        if (path && DeleteEntry(*path, entry.dwFileAttributes)) ++deleted;
    } while (FindNextFileA(search.Get(), &entry));
    return deleted;
}

}  // namespace qs
