// Copying product files into the install folder. A target that a running
// program holds is moved out of the way, or else replaced at the next restart of
// Windows.
#pragma once

#include <optional>
#include <string>

#include "base/core/failure_record.h"

namespace qs {

// Places one file: the source name (which may hold a sub-folder part) from the
// source folder, as the target name (or else the source name) in the
// destination folder. True when the file is in place now. With the two folders
// the same and no target name, the file is already where it belongs. The target
// name only ever holds a whole file: the old one until the new copy is
// complete, then the new one; a copy that fails leaves the old file, or no file
// when there was none. A locked target is moved to ".old" (or ".old2" when an
// earlier ".old" is locked too), deleted at the restart; one that cannot be
// moved either gets the new file as ".new", renamed onto it at the restart, and
// the call reports failure. A target that is a folder is never touched. A
// failure (not a replacement that waits for the restart) is noted in
// `failures`, when given, with the file that stopped it and the system's error.
[[nodiscard]] bool PlaceFile(const std::string& sourceName, const std::string& sourceFolder,
                             const std::string& destinationFolder,
                             const std::optional<std::string>& targetName = std::nullopt,
                             FailureRecord* failures = nullptr);

// Places every file of the source folder that matches the name or wildcard
// pattern (which may start with a sub-folder part, as in sub\*.dll, placed into
// the same sub-folder of the destination, which must exist), in the order the
// search returns them, and stops at the first that fails. Makes the destination
// folder with its missing parents when something matches. Folders that match
// are passed over. Returns the number of files placed. Noted in `failures`, when
// given: a file that failed, one waiting for the restart when files after it
// are left unplaced, and a name without wildcards that matches nothing (the
// package lacks that file).
[[nodiscard]] int CopyMatchingFiles(const std::string& pattern,
                                    const std::string& destinationFolder,
                                    const std::string& sourceFolder,
                                    FailureRecord* failures = nullptr);

// While it lives, the new file for an existing target in the destination folder
// or below it is copied into the staging folder of the destination folder (see
// base/win32/staging_folder.h) and renamed from there over the target; without
// it, beside the target. The staging folder is made once, when the first
// existing target is replaced, and goes with the scope, as does one that an
// earlier setup left there. One at a time.
class StagingScope {
  public:
    explicit StagingScope(const std::string& destinationFolder);
    ~StagingScope();
    StagingScope(const StagingScope&) = delete;
    StagingScope& operator=(const StagingScope&) = delete;
};

// Makes a folder with its missing parents, along its own path only (see
// FolderChain). Failures are passed over: the caller looks for the folder.
void MakeFolderChain(const std::string& folder);

}  // namespace qs
