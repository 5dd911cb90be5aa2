// Undoing what an uninstall log records (QshUnInst.log, or install.log of an
// earlier version). Nothing stops at a failure: a file or folder that cannot go
// stays (or, in a removal, waits for the restart when it is in use), the
// observer is told, and the next line is acted on. The log itself is only read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "log/core/log_lines.h"
#include "uninstall/core/removal_order.h"
#include "uninstall/core/removal_report.h"

namespace qs {

// How a removal goes about what the logs name.
struct RemovalOptions {
    // Told what became of each file, shortcut and folder; may be empty.
    RemovalObserver observer;
    // A file that stays where it is (a full path): the uninstaller, which is
    // running while its copy removes the rest. It stays under every spelling
    // of its path that a log's name gives (IsSparedPath).
    std::string spared;
    // Whether a file in use goes at the next restart of Windows (the removal),
    // or stays (the clean-up before an upgrade, whose files the new version may
    // still need).
    bool deleteInUseAtRestart = false;
};

// The pass of kLinksAndFolders (uninstall/core/removal_order.h) over one log:
// deletes the shortcuts of its "Shell Link: " lines, then removes the folders
// of its "Made Dir: " lines and each parent in turn while it is empty. A
// shortcut whose folder is a link stays, and the walk up ends at a folder that
// is a link.
void ReplayLinksAndFolders(const std::string& logPath, const RemovalOptions& options = {});

// The pass of kFiles over one log: deletes, in the folder, the files named by
// its file lines (those of `lines`), then removes the folder's sub-folders
// named by "Make Dir: " lines when they are empty, without touching their
// parents. Nothing is deleted or removed through a folder level below the
// folder that is a link (see DeleteMatchingFiles and RemoveEmptySubfolder).
// When a file in use waits for the restart, so does each folder that cannot be
// removed now: it goes then if it is empty by then.
void ReplayFileRemoval(const std::string& logPath, const std::string& folder,
                       FileLines lines = FileLines::kAll, const RemovalOptions& options = {});

// Deletes the files in the folder that match the pattern (a file name or a
// wildcard pattern, optionally after a relative sub-folder part), read-only and
// hidden ones too; sub-folders stay. Returns the number of files deleted. When
// a level of the sub-folder part is a link, nothing is searched or deleted; a
// matching link in a file's place is deleted as the link itself, its
// attributes untouched. The spared file is passed over, and a file in use goes
// at the restart when the options say so.
int32_t DeleteMatchingFiles(std::string_view pattern, std::string_view folder,
                            const RemovalOptions& options = {});

// Removes the folder that the name stands for below the folder when it is
// empty, unless the name leaves the folder, or the folder it names or a level
// above it (below the folder) is a link. Its parents stay. One that cannot be
// removed now waits for the restart when `atRestart` says so (files in it wait
// for it too): it goes then if it is empty by then.
void RemoveEmptySubfolder(std::string_view folder, std::string_view name,
                          const RemovalOptions& options = {}, bool atRestart = false);

}  // namespace qs
