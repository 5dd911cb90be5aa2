#include "uninstall/win32/log_replay.h"

#include <windows.h>

#include <string_view>

#include "base/core/text.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/file_attributes.h"
#include "base/win32/file_entry.h"
#include "base/win32/handles.h"
#include "base/win32/links.h"
#include "base/win32/restart_operations.h"
#include "log/win32/log_file.h"
#include "uninstall/core/removal_paths.h"

namespace qs {
namespace {

void Tell(const RemovalOptions& options, RemovalItem item, RemovalResult result,
          const std::string& path, DWORD error = 0) {
    if (options.observer) options.observer({item, result, path, error});
}

bool IsNotThere(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The errors of a file that a program holds: one that has it loaded (which
// Windows answers with access denied), one that has it open without sharing.
bool IsInUse(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
}

// A file of the folder that a log names, which DeleteFile could not delete for
// `error`: in a removal, one in use goes at the restart; else it stays. What
// became of it.
RemovalResult NotDeleted(const std::string& path, DWORD error, const RemovalOptions& options) {
    if (IsNotThere(error)) return RemovalResult::kNotThere;
    if (options.deleteInUseAtRestart && IsInUse(error) && DeleteAtRestart(path))
        return RemovalResult::kAtRestart;
    return RemovalResult::kLeft;
}

// Removes the folder and then each parent in turn, and stops at the first one
// that cannot be removed: it still holds something, or it is not there, or it
// is a link. RemoveDirectory would take a junction away whatever lies behind
// it, and a user's Programs folder may well be one. The logged folder is
// reported whatever became of it, each parent only when it went.
void RemoveFolderAndEmptyParents(std::string folder, const RemovalOptions& options) {
    bool logged = true;
    while (!folder.empty()) {
        const bool link = IsLinkAt(folder);
        if (!link && RemoveDirectoryA(folder.c_str())) {
            Tell(options, RemovalItem::kFolder, RemovalResult::kRemoved, folder);
        } else {
            const DWORD error = GetLastError();
            if (logged) {
                Tell(options, RemovalItem::kFolder,
                     !link && IsNotThere(error) ? RemovalResult::kNotThere : RemovalResult::kKept,
                     folder);
            }
            return;
        }
        logged = false;
        folder = NextFolderUp(folder, AnsiLeadBytes());
    }
}

// A shortcut in a folder that is a link (a program group replaced with a
// junction to someone else's folder) stays: deleting it would delete a file of
// theirs that has the shortcut's name.
void DeleteShortcut(const std::string& shortcut, const RemovalOptions& options) {
    const size_t separator = FindLastOf(shortcut, kSeparators, AnsiLeadBytes());
    // Up to and with its separator, so that a shortcut at a drive's root asks
    // about the root, not about the drive's current folder.
    if (separator != std::string::npos && IsLinkAt(shortcut.substr(0, separator + 1))) {
        Tell(options, RemovalItem::kShortcut, RemovalResult::kKept, shortcut);
        return;
    }
    switch (DeleteFileEntryAt(shortcut)) {
        case EntryDeletion::kDeleted:
            Tell(options, RemovalItem::kShortcut, RemovalResult::kRemoved, shortcut);
            return;
        case EntryDeletion::kLink:
            // Only what it points to would go.
            Tell(options, RemovalItem::kShortcut, RemovalResult::kKept, shortcut);
            return;
        case EntryDeletion::kNotDeleted:
            break;
    }
    const DWORD error = GetLastError();
    // A line may name anything: only a file that is there under that name is
    // a shortcut left (a folder, or a name no file can have, is none). And
    // nothing that a line names outside the installation is left to the
    // restart, when nobody looks at it again.
    const DWORD attributes = GetFileAttributesA(shortcut.c_str());
    const bool left = Exists(attributes) && !IsFolder(attributes);
    Tell(options, RemovalItem::kShortcut, left ? RemovalResult::kLeft : RemovalResult::kNotThere,
         shortcut, error);
}

// Deletes one entry that a search or a lookup found, with its attributes as
// found. Sub-folders, "." and ".." among them, are never deleted, nor are their
// attributes changed, and neither is the spared file. A file goes as itself
// (base/win32/file_entry.h): a link in its place as the link, or not at all
// where only what it points to could go; a read-only or hidden file has those
// attributes cleared first, and back if it cannot be deleted (a file in use
// stays as it was found, unless it is to go at the restart), unless it has
// other names, whose attributes they are too.
bool DeleteEntry(const std::string& path, DWORD attributes, const RemovalOptions& options) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    if (IsSparedPath(path, options.spared, AnsiLeadBytes())) return false;
    switch (DeleteFileEntry(path, attributes)) {
        case EntryDeletion::kDeleted:
            Tell(options, RemovalItem::kFile, RemovalResult::kRemoved, path);
            return true;
        case EntryDeletion::kLink:
            Tell(options, RemovalItem::kFile, RemovalResult::kKept, path);
            return false;
        case EntryDeletion::kNotDeleted:
            break;
    }
    const DWORD error = GetLastError();
    const RemovalResult result = NotDeleted(path, error, options);
    // Deleted at the restart, it must not be read-only then.
    if (result == RemovalResult::kAtRestart) (void)ClearAttributesOfEntry(path, attributes);
    Tell(options, RemovalItem::kFile, result, path, error);
    return false;
}

// One stage's pass over a log, round by round (RoundsOf); the folder is the
// installation folder that the file lines' names are relative to.
void ReplayPass(RemovalStage stage, const std::string& logPath, const std::string& folder,
                FileLines lines, const RemovalOptions& options) {
    LogFileReader log(logPath);
    if (!log.IsOpen()) return;
    // Whether a file waits for the restart: its folders then wait with it.
    bool atRestart = false;
    RemovalOptions watched = options;
    watched.observer = [&](const RemovalOutcome& outcome) {
        if (outcome.result == RemovalResult::kAtRestart) atRestart = true;
        if (options.observer) options.observer(outcome);
    };
    bool first = true;
    for (const RemovalRound round : RoundsOf(stage)) {
        if (!first) log.Rewind();
        first = false;
        while (auto line = log.Next()) {
            const LineKind kind = ClassifyLine(*line);
            if (!ActsInRound(kind, round, lines)) continue;
            const std::string_view payload = LinePayload(*line, kind);
            switch (round) {
                case RemovalRound::kShortcuts:
                    // The log says where setup saved a shortcut; it is no
                    // licence to delete anything else, whatever the file has
                    // come to say.
                    if (IsShortcutPath(payload)) DeleteShortcut(std::string(payload), options);
                    break;
                case RemovalRound::kProgramGroups:
                    RemoveFolderAndEmptyParents(std::string(payload), options);
                    break;
                case RemovalRound::kFiles:
                    // A name that leaves the folder is passed over: the log may
                    // have been written by anyone who could write into the
                    // installation folder.
                    if (std::optional<std::string_view> name =
                            SafeRemovalName(*line, kind, AnsiLeadBytes()))
                        (void)DeleteMatchingFiles(*name, folder, watched);
                    break;
                case RemovalRound::kSubfolders:
                    RemoveEmptySubfolder(folder, payload, options, atRestart);
                    break;
                case RemovalRound::kNone:
                    break;
            }
        }
    }
}

}  // namespace

void ReplayLinksAndFolders(const std::string& logPath, const RemovalOptions& options) {
    ReplayPass(RemovalStage::kLinksAndFolders, logPath, {}, FileLines::kAll, options);
}

void ReplayFileRemoval(const std::string& logPath, const std::string& folder, FileLines lines,
                       const RemovalOptions& options) {
    ReplayPass(RemovalStage::kFiles, logPath, folder, lines, options);
}

void RemoveEmptySubfolder(std::string_view folder, std::string_view name,
                          const RemovalOptions& options, bool atRestart) {
    std::optional<std::string> subfolder = SafeSubfolderPath(folder, name, AnsiLeadBytes());
    if (!subfolder) return;
    if (PassesThroughLink(*subfolder, name.size()) || IsLinkAt(*subfolder)) {
        Tell(options, RemovalItem::kFolder, RemovalResult::kKept, *subfolder);
        return;
    }
    if (RemoveDirectoryA(subfolder->c_str())) {
        Tell(options, RemovalItem::kFolder, RemovalResult::kRemoved, *subfolder);
        return;
    }
    const DWORD error = GetLastError();
    if (IsNotThere(error)) {
        Tell(options, RemovalItem::kFolder, RemovalResult::kNotThere, *subfolder);
        return;
    }
    // It goes at the restart if the files that keep it go then, and nothing
    // else is left in it by then.
    if (atRestart) (void)DeleteAtRestart(*subfolder);
    Tell(options, RemovalItem::kFolder, RemovalResult::kKept, *subfolder);
}

int32_t DeleteMatchingFiles(std::string_view pattern, std::string_view folder,
                            const RemovalOptions& options) {
    std::optional<std::string> searchPath = MatchSearchPath(folder, pattern, AnsiLeadBytes());
    if (!searchPath) return 0;
    // The pattern's own folders are looked at before the search enters them.
    if (PassesThroughLink(*searchPath, pattern.size())) {
        Tell(options, RemovalItem::kFile, RemovalResult::kKept, *searchPath);
        return 0;
    }
    if (NamesOneEntry(pattern, AnsiLeadBytes())) {
        // A name without wildcards can match only the entry it spells, whose
        // path is the search path itself: asking for that entry's attributes
        // finds it as the search would, in one call instead of three.
        const DWORD attributes = GetFileAttributesA(searchPath->c_str());
        if (!Exists(attributes)) {
            Tell(options, RemovalItem::kFile, RemovalResult::kNotThere, *searchPath);
            return 0;
        }
        return DeleteEntry(*searchPath, attributes, options) ? 1 : 0;
    }
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA(searchPath->c_str(), &entry));
    if (!search) {
        Tell(options, RemovalItem::kFile, RemovalResult::kNotThere, *searchPath);
        return 0;
    }
    int32_t deleted = 0;
    do {
        std::optional<std::string> path =
            MatchEntryPath(folder, pattern, entry.cFileName, AnsiLeadBytes());
        // The search has read the entry's attributes already.
        if (path && DeleteEntry(*path, entry.dwFileAttributes, options)) ++deleted;
    } while (FindNextFileA(search.Get(), &entry));
    return deleted;
}

}  // namespace qs
