#include "uninstall/win32/log_replay.h"

#include <windows.h>

#include <string_view>

#include "base/win32/ansi_code_page.h"
#include "base/win32/handles.h"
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
// that cannot be removed: it still holds something, or it is not there.
void RemoveFolderAndEmptyParents(std::string folder) {
    while (!folder.empty() && RemoveDirectoryA(folder.c_str()))
        folder = NextFolderUp(folder, AnsiLeadBytes());
}

// Deletes one entry that a search or a lookup found, with its attributes as
// found. Sub-folders, "." and ".." among them, are never deleted, nor are their
// attributes changed. A read-only or hidden file has those attributes cleared
// first, and back if it cannot be deleted: a file in use stays as it was found.
bool DeleteEntry(const std::string& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    bool cleared = (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) != 0;
    if (cleared) {
        DWORD writable = attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        (void)SetFileAttributesA(path.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL);
    }
    if (DeleteFileA(path.c_str())) return true;
    if (cleared) (void)SetFileAttributesA(path.c_str(), attributes);
    return false;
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
        if (IsShortcutPath(shortcut)) (void)DeleteFileA(std::string(shortcut).c_str());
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
        std::string_view name = LinePayload(*line, LineKind::MakeDir);
        if (std::optional<std::string> subfolder = SafeSubfolderPath(folder, name, AnsiLeadBytes()))
            (void)RemoveDirectoryA(subfolder->c_str());
    }
}

int32_t DeleteMatchingFiles(std::string_view pattern, std::string_view folder) {
    std::optional<std::string> searchPath = MatchSearchPath(folder, pattern, AnsiLeadBytes());
    if (!searchPath) return 0;
    if (NamesOneEntry(pattern, AnsiLeadBytes())) {
        // A name without wildcards can match only the entry it spells, whose
        // path is the search path itself: asking for that entry's attributes
        // finds it as the search would, in one call instead of three.
        DWORD attributes = GetFileAttributesA(searchPath->c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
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
