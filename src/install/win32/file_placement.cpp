#include "install/win32/file_placement.h"

#include <windows.h>

#include <string_view>
#include <unordered_map>

#include "base/win32/ansi_code_page.h"
#include "base/win32/handles.h"
#include "base/win32/links.h"
#include "install/core/placement_rules.h"
#include "base/win32/restart_operations.h"

namespace qs {
namespace {

// Cleared before an existing target is deleted; every other attribute stays.
constexpr DWORD kAttributesClearedForDeletion = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

bool Exists(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(DWORD attributes) {
    return Exists(attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The file's index on its volume, as GetFileInformationByHandle reports it, but
// without asking the volume for its serial number too: that question goes to
// the volume's driver, and under Wine to its mount manager in another process,
// which costs more than copying a small file.
std::optional<ULONGLONG> FileIndex(HANDLE file) {
    struct IoStatus {
        ULONG_PTR status;
        ULONG_PTR information;
    };
    using QueryInformationFile = LONG(NTAPI*)(HANDLE, IoStatus*, void*, ULONG, ULONG);
    constexpr ULONG kFileInternalInformation = 6;  // FILE_INTERNAL_INFORMATION: the index
    static const auto query = reinterpret_cast<QueryInformationFile>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
    IoStatus status = {};
    ULONGLONG index = 0;
    if (query == nullptr ||
        query(file, &status, &index, sizeof index, kFileInternalInformation) < 0)
        return std::nullopt;
    return index;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

enum class Entry { kFile, kFolder };

// Whether two paths name the very same file or folder, however they are spelled
// (letter case, short names, a folder reached another way, a second hard link
// of a file): the target is then the source itself and is left as it is. Two
// that cannot both be opened are not the same, nor two whose file system
// reports no index. Taking one file for two costs nothing but a copy: a target
// gives way only to a complete copy of its source, so a source replaced by its
// own copy stays whole.
bool SameEntry(const std::string& a, const std::string& b, Entry kind) {
    auto open = [kind](const std::string& path) {
        // No access to the contents, so a file held without sharing opens too.
        return UniqueFile(CreateFileA(
            path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, kind == Entry::kFolder ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr));
    };
    UniqueFile first = open(a);
    if (!first) return false;
    UniqueFile second = open(b);
    if (!second) return false;
    // Different indexes, or none, are different files, whatever the volumes.
    std::optional<ULONGLONG> firstIndex = FileIndex(first.Get());
    std::optional<ULONGLONG> secondIndex = FileIndex(second.Get());
    if (firstIndex && secondIndex && !SameFileIdentity({0, *firstIndex}, {0, *secondIndex}))
        return false;
    BY_HANDLE_FILE_INFORMATION firstInfo, secondInfo;
    return GetFileInformationByHandle(first.Get(), &firstInfo) &&
           GetFileInformationByHandle(second.Get(), &secondInfo) &&
           SameFileIdentity(IdentityOf(firstInfo), IdentityOf(secondInfo));
}

// How one placement ended: in place, waiting for the restart, or failed. For
// one that is not in place, the file that stopped it and the system's reason.
struct Placement {
    enum class Result { kPlaced, kAtRestart, kFailed };
    Result result = Result::kPlaced;
    std::string path;
    DWORD error = 0;
};

Placement Failed(std::string path, DWORD error) {
    return {Placement::Result::kFailed, std::move(path), error};
}

void Note(FailureRecord* failures, const std::string& path, DWORD error) {
    if (failures != nullptr) failures->Note(path, error);
}

// The file that a failed copy stumbled on: the source when it cannot be read,
// else the target it was copied for.
Placement CopyFailed(const std::string& source, const std::string& target, DWORD error) {
    UniqueFile readable(CreateFileA(source.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    if (!readable) return Failed(source, GetLastError());
    return Failed(target, error);
}

// Attributes that would stop the replacement are cleared; a target without
// them is left as it is (writing them back unchanged would only cost a call
// per file).
void ClearAttributesForReplacement(const std::string& target, DWORD attributes) {
    if (attributes & kAttributesClearedForDeletion)
        (void)SetFileAttributesA(target.c_str(), attributes & ~kAttributesClearedForDeletion);
}

// A target that is not there takes the copy under its own name at once. A copy
// that fails (a full disk, a source that cannot be read) leaves nothing under
// that name, whatever the system wrote of it. Nothing when the target is there
// after all: this copy never overwrites.
std::optional<Placement> CopyToFreeName(const std::string& source, const std::string& target) {
    if (CopyFileA(source.c_str(), target.c_str(), TRUE)) return Placement{};
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return std::nullopt;
    (void)DeleteFileA(target.c_str());
    return CopyFailed(source, target, error);
}

// Moves a locked target out of the way of the new file: a program that has it
// loaded keeps using it under the new name until the restart deletes it. The
// name it now has, or nothing when it could not be moved.
std::optional<std::string> MoveAside(const std::string& target) {
    std::string old = target + std::string(kOldSuffix);
    if (!FitsPathBuffer(old)) return std::nullopt;
    DWORD oldAttributes = GetFileAttributesA(old.c_str());
    if (Exists(oldAttributes) && !DeleteFileA(old.c_str())) {
        // The ".old" of an earlier installation is still in use itself.
        if (!IsFolder(oldAttributes)) (void)DeleteAtRestart(old);
        old = target + std::string(kOld2Suffix);
        if (!FitsPathBuffer(old)) return std::nullopt;
        (void)DeleteFileA(old.c_str());
    }
    if (!MoveFileA(target.c_str(), old.c_str())) return std::nullopt;
    (void)DeleteAtRestart(old);
    return old;
}

// A target that can be neither replaced nor moved takes the new file at the
// next restart: the complete copy waits beside it as ".new". Without a ".new"
// file nothing is scheduled, so the restart never leaves the product without
// the old file. True when the replacement is scheduled.
bool ReplaceAtRestart(const std::string& partial, const std::string& target) {
    std::string fresh = target + std::string(kNewSuffix);
    if (!FitsPathBuffer(fresh)) return false;
    if (!MoveFileExA(partial.c_str(), fresh.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
    // Carried out in this order: the delayed rename does not replace a file.
    (void)DeleteAtRestart(target);
    RenameAtRestart(fresh, target);
    return true;
}

// The complete new file could not take the place of the target, which is in
// use (a loaded program can be moved but not replaced; a file held without
// sharing can be neither): the target moves aside, or else the new file waits
// for the restart.
Placement ReplaceInUse(const std::string& partial, const std::string& target, DWORD inUse) {
    if (std::optional<std::string> old = MoveAside(target)) {
        if (MoveFileA(partial.c_str(), target.c_str())) return {};
        const DWORD error = GetLastError();
        // The old file goes back to its name rather than leave none there.
        (void)MoveFileA(old->c_str(), target.c_str());
        (void)DeleteFileA(partial.c_str());
        return Failed(target, error);
    }
    if (ReplaceAtRestart(partial, target)) return {Placement::Result::kAtRestart, target, inUse};
    (void)DeleteFileA(partial.c_str());
    return Failed(target, inUse);
}

// A target too long to have a name beside it (its partial copy, ".old" and
// ".new" would not fit the path buffer) is replaced the plain way: deleted,
// then copied; a copy that fails leaves nothing under its name.
Placement ReplaceWithoutRoom(const std::string& source, const std::string& target, DWORD attributes,
                             bool sameFolder) {
    if (!sameFolder) ClearAttributesForReplacement(target, attributes);
    if (!DeleteFileA(target.c_str())) {
        // Within one folder a target that cannot go stays, as good as done.
        return sameFolder ? Placement{} : Failed(target, GetLastError());
    }
    std::optional<Placement> copied = CopyToFreeName(source, target);
    return copied ? *copied : Failed(target, ERROR_FILE_EXISTS);
}

// Copies the source under the partial name beside its target. The copy makes a
// new file: asked to overwrite, the system would first look for a file of that
// name, which is seldom there and under Wine costs a reading of the folder. One
// that is there was left by a setup that ended in the middle of a copy.
bool CopyToPartialName(const std::string& source, const std::string& partial) {
    if (CopyFileA(source.c_str(), partial.c_str(), TRUE)) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
    (void)DeleteFileA(partial.c_str());
    return CopyFileA(source.c_str(), partial.c_str(), TRUE);
}

// An existing target gives way only to a complete new file: the copy is made
// under a name of its own beside the target, then takes the target's name in
// one rename. Until then the old file stays as it is, so a copy that fails (a
// full disk, a source that cannot be read) leaves the old file, never a part
// of the new one. The rename costs what deleting the target first used to,
// and it is the same question: whether the target is in use.
Placement ReplaceExisting(const std::string& source, const std::string& target, DWORD attributes,
                          bool sameFolder) {
    const std::string partial = target + std::string(kPartialSuffix);
    if (!FitsPathBuffer(partial)) return ReplaceWithoutRoom(source, target, attributes, sameFolder);
    if (!CopyToPartialName(source, partial)) {
        const DWORD error = GetLastError();
        (void)DeleteFileA(partial.c_str());
        return CopyFailed(source, target, error);
    }
    // Renaming within one folder leaves the target's attributes alone.
    if (!sameFolder) ClearAttributesForReplacement(target, attributes);
    if (MoveFileExA(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
    const DWORD inUse = GetLastError();
    if (sameFolder) {
        // Within one folder a target that cannot go stays, as good as done.
        (void)DeleteFileA(partial.c_str());
        return {};
    }
    return ReplaceInUse(partial, target, inUse);
}

// What a caller that has just looked at the folders knows already, so that
// placing one file need not ask the file system again.
struct Known {
    // The search has just returned the source as a file.
    bool sourceIsFile = false;
    // The source and destination folders are two different folders, so no
    // target there can be the source itself.
    bool distinctFolders = false;
    // The target's attributes from a listing of its folder, INVALID_FILE_ATTRIBUTES
    // when the listing does not hold it; nothing when the listing cannot tell.
    std::optional<DWORD> targetAttributes;
};

// The two folders of a placement, each ending in a separator, and whether they
// are one folder as text: the same for every file of a pattern.
struct PlacementFolders {
    PlacementFolders(std::string_view sourceFolder, std::string_view destinationFolder)
        : source(FolderWithSeparator(sourceFolder, AnsiLeadBytes())),
          destination(FolderWithSeparator(destinationFolder, AnsiLeadBytes())),
          same(SameFolderText(source, destination, AnsiLeadBytes())) {}
    std::string source;
    std::string destination;
    bool same;
};

Placement Place(const std::string& sourceName, const PlacementFolders& folders,
                const std::optional<std::string>& targetName, const Known& known) {
    if (folders.same && !targetName) return {};  // already where it belongs

    const std::string source = folders.source + sourceName;
    if (!known.sourceIsFile) {
        const DWORD sourceAttributes = GetFileAttributesA(source.c_str());
        if (!Exists(sourceAttributes)) return Failed(source, GetLastError());
        if (IsFolder(sourceAttributes)) return Failed(source, ERROR_FILE_NOT_FOUND);
    }
    const std::string& relativeTarget = targetName ? *targetName : sourceName;
    const std::string target = folders.destination + relativeTarget;
    if (!FitsPathBuffer(source)) return Failed(source, ERROR_FILENAME_EXCED_RANGE);
    if (!FitsPathBuffer(target)) return Failed(target, ERROR_FILENAME_EXCED_RANGE);
    // A sub-folder that the target name reaches through is not entered when
    // it is a link (no lookup for a name without a folder part).
    if (PassesThroughLink(target, relativeTarget.size()))
        return Failed(target, ERROR_CANT_ACCESS_FILE);

    DWORD targetAttributes =
        known.targetAttributes ? *known.targetAttributes : GetFileAttributesA(target.c_str());
    if (!Exists(targetAttributes)) {
        if (std::optional<Placement> copied = CopyToFreeName(source, target)) return *copied;
        targetAttributes = GetFileAttributesA(target.c_str());  // made meanwhile
    }
    // A folder is never deleted or moved to make room for a file, and a link
    // is neither written through nor deleted.
    if (IsFolder(targetAttributes)) return Failed(target, ERROR_ALREADY_EXISTS);
    if (IsLink(targetAttributes)) return Failed(target, ERROR_CANT_ACCESS_FILE);
    if (!known.distinctFolders && SameEntry(source, target, Entry::kFile))
        return {};  // already where it belongs, under another spelling
    return ReplaceExisting(source, target, targetAttributes, folders.same);
}

// The entries of a folder by ListingKey, with their attributes: one reading of
// the folder answers for every file placed into it, where a question per file
// would make the file system look the name up each time (under Wine, a name
// that is not there means reading the whole folder).
class FolderListing {
  public:
    explicit FolderListing(const std::string& folder) {
        const std::string all = JoinPath(folder, "*");
        if (!FitsPathBuffer(all)) return;
        WIN32_FIND_DATAA entry;
        UniqueFind search(FindFirstFileA(all.c_str(), &entry));
        if (!search) {
            // A folder that is not there holds nothing; one that cannot be read
            // leaves every name to the file system.
            const DWORD error = GetLastError();
            complete_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
            return;
        }
        do {
            std::optional<std::string> key = ListingKey(entry.cFileName);
            if (key) entries_.emplace(std::move(*key), entry.dwFileAttributes);
        } while (FindNextFileA(search.Get(), &entry));
        complete_ = GetLastError() == ERROR_NO_MORE_FILES;
    }

    // The attributes of the named entry, INVALID_FILE_ATTRIBUTES when it is not
    // there, or nothing when the listing cannot tell.
    std::optional<DWORD> Attributes(std::string_view name) const {
        if (!complete_) return std::nullopt;
        std::optional<std::string> key = ListingKey(name);
        if (!key) return std::nullopt;
        auto found = entries_.find(*key);
        return found == entries_.end() ? INVALID_FILE_ATTRIBUTES : found->second;
    }

  private:
    std::unordered_map<std::string, DWORD> entries_;
    bool complete_ = false;
};

// Whether the search has another file to return (folders do not count).
bool AnotherFileFollows(HANDLE search) {
    WIN32_FIND_DATAA entry;
    while (FindNextFileA(search, &entry)) {
        std::string_view name = entry.cFileName;
        if (name != "." && name != ".." && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return true;
    }
    return false;
}

}  // namespace

void MakeFolderChain(const std::string& destination) {
    for (const std::string& level : FolderChain(destination, AnsiLeadBytes()))
        (void)CreateDirectoryA(level.c_str(), nullptr);  // a level that exists fails
    (void)CreateDirectoryA(destination.c_str(), nullptr);
}

bool PlaceFile(const std::string& sourceName, const std::string& sourceFolder,
               const std::string& destinationFolder, const std::optional<std::string>& targetName,
               FailureRecord* failures) {
    const Placement placement =
        Place(sourceName, PlacementFolders(sourceFolder, destinationFolder), targetName, Known{});
    if (placement.result == Placement::Result::kFailed)
        Note(failures, placement.path, placement.error);
    return placement.result == Placement::Result::kPlaced;
}

int CopyMatchingFiles(const std::string& pattern, const std::string& destinationFolder,
                      const std::string& sourceFolder, FailureRecord* failures) {
    const std::string searchPath = JoinPath(sourceFolder, pattern);
    if (!FitsPathBuffer(searchPath)) {
        Note(failures, searchPath, ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA(searchPath.c_str(), &entry));
    if (!search) {
        // Nothing matches, and no folder is made. A name without wildcards names
        // a file that the package should hold; a pattern may match nothing.
        const DWORD error = GetLastError();
        if (!IsWildcardPattern(pattern) ||
            (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
             error != ERROR_NO_MORE_FILES)) {
            Note(failures, searchPath, error);
        }
        return 0;
    }
    // The pattern's folder part, inside the destination, is not entered when a
    // level of it is a link.
    const std::string destinationPattern = JoinPath(destinationFolder, pattern);
    if (PassesThroughLink(destinationPattern, pattern.size())) {
        Note(failures, destinationPattern, ERROR_CANT_ACCESS_FILE);
        return 0;
    }
    if (!Exists(GetFileAttributesA(destinationFolder.c_str()))) MakeFolderChain(destinationFolder);

    const PatternFolders folders =
        FoldersForPattern(pattern, sourceFolder, destinationFolder, AnsiLeadBytes());
    // Every file of the search goes from one folder into one other: what the
    // target folder holds and whether it is the source folder under another
    // spelling are asked once, not for every file.
    const FolderListing targets(folders.target);
    const bool distinctFolders = !SameEntry(folders.source, folders.target, Entry::kFolder);
    const PlacementFolders placing(folders.source, folders.target);
    int placed = 0;
    do {
        std::string_view name = entry.cFileName;
        if (name == "." || name == "..") continue;
        // A matching folder is no file to place: it is neither copied nor
        // descended into, and nothing of its name in the destination is touched.
        // It is no failure either, so the files after it are still placed.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const Known known = {.sourceIsFile = true,
                             .distinctFolders = distinctFolders,
                             .targetAttributes = targets.Attributes(name)};
        const Placement placement = Place(entry.cFileName, placing, std::nullopt, known);
        if (placement.result == Placement::Result::kPlaced) {
            ++placed;
            continue;
        }
        // The first file not in place ends the loop. One that waits for the
        // restart is no failure of its own, but the files after it stay as they
        // were: the installation is not complete even after the restart.
        if (placement.result == Placement::Result::kFailed || AnotherFileFollows(search.Get()))
            Note(failures, placement.path, placement.error);
        break;
    } while (FindNextFileA(search.Get(), &entry));
    return placed;
}

}  // namespace qs
