// The rules of file placement that need no file system: how folders are joined
// and compared, where a pattern's files are taken from and placed, and which
// folders are made for a missing destination.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/core/lead_bytes.h"

namespace qs {

// Suffixes of a target that is in use: the old file moved out of its way, the
// name used when an earlier ".old" file is in use itself, and the new file
// waiting for the restart.
constexpr std::string_view kOldSuffix = ".old";
constexpr std::string_view kOld2Suffix = ".old2";
constexpr std::string_view kNewSuffix = ".new";
// The new file while it is being copied beside an existing target; it takes the
// target's name once it is complete. As long as ".old" and ".new", so a target
// that has room for one has room for the others.
constexpr std::string_view kPartialSuffix = ".tmp";

// The name by which the file system's own rename knows a full path (as
// GetFullPathName gives it): C:\x as \??\C:\x, \\server\share\x as
// \??\UNC\server\share\x, and a path in the \\?\ or \\.\ form with \??\ in place
// of that prefix. Nothing for any other path, which is then renamed by path.
std::optional<std::string> NtObjectPath(std::string_view fullPath);

// What identifies an open file to its file system: the volume's serial number
// and the file's index on that volume.
struct FileIdentity {
    uint32_t volumeSerial = 0;
    uint64_t index = 0;
};

// Whether two identities are one file. An index of 0 is no identity: some file
// systems report 0 for every file (and some repeat indexes, which nothing here
// can see), so two files are never taken for one on the strength of a 0.
bool SameFileIdentity(const FileIdentity& a, const FileIdentity& b);

// Whether a script's name is a wildcard pattern (which may match nothing)
// rather than the name of one file.
bool IsWildcardPattern(std::string_view pattern);

// The folder with a separator at its end, by the separator rule.
std::string FolderWithSeparator(std::string_view folder, const LeadBytes& leadBytes);

// Whether two folders are the same as text, ignoring letter case and whether a
// separator ends them.
bool SameFolderText(std::string_view a, std::string_view b, const LeadBytes& leadBytes);

// Where the files of a pattern such as sub\*.dll are taken from and placed:
// with a folder part, the source is that folder inside the source folder and
// the target that folder inside the destination folder (which must exist
// already); without one, the two folders themselves. The name is what
// follows the folder part.
struct PatternFolders {
    std::string source;
    std::string target;
    std::string name;
};
PatternFolders FoldersForPattern(std::string_view pattern, std::string_view sourceFolder,
                                 std::string_view destinationFolder, const LeadBytes& leadBytes);

// The folders to make, in order, before a missing destination folder itself:
// every level of the destination path below its root. The root is never made:
// not a drive (C:), nor the server or share of a network path (\\server\share),
// nor the volume of a \\?\ or \\.\ path. Each level is the destination path (with
// "/" read as "\") up to a separator, so nothing is made anywhere but along it.
// Separators and white space at the end of the destination do not count.
std::vector<std::string> FolderChain(std::string_view destination, const LeadBytes& leadBytes);

}  // namespace qs
