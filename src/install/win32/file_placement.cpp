#include "install/win32/file_placement.h"

#include <windows.h>

#include <string_view>
#include <unordered_map>

#include "base/win32/ansi_code_page.h"
#include "base/win32/handles.h"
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

enum class Entry { kFile, kFolder };

// Whether two paths name the very same file or folder, however they are spelled
// (letter case, short names, a folder reached another way, a second hard link
// of a file): deleting a target there would then delete the source. Two that
// cannot both be opened are not the same.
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
    // Different indexes are different files, whatever the volumes.
    std::optional<ULONGLONG> firstIndex = FileIndex(first.Get());
    std::optional<ULONGLONG> secondIndex = FileIndex(second.Get());
    if (firstIndex && secondIndex && *firstIndex != *secondIndex) return false;
    BY_HANDLE_FILE_INFORMATION firstInfo, secondInfo;
    return GetFileInformationByHandle(first.Get(), &firstInfo) &&
           GetFileInformationByHandle(second.Get(), &secondInfo) &&
           firstInfo.dwVolumeSerialNumber == secondInfo.dwVolumeSerialNumber &&
           firstInfo.nFileIndexHigh == secondInfo.nFileIndexHigh &&
           firstInfo.nFileIndexLow == secondInfo.nFileIndexLow;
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

// A target that can be neither deleted nor moved takes the new file at the next
// restart: the new file waits beside it as ".new". Without a ".new" file nothing
// is scheduled, so the restart never leaves the product without the old file.
void ReplaceAtRestart(const std::string& source, const std::string& target) {
    std::string fresh = target + std::string(kNewSuffix);
    if (!FitsPathBuffer(fresh)) return;
    (void)DeleteFileA(fresh.c_str());
    if (!CopyFileA(source.c_str(), fresh.c_str(), FALSE)) return;
    // Carried out in this order: the delayed rename does not replace a file.
    (void)DeleteAtRestart(target);
    RenameAtRestart(fresh, target);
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

bool Place(const std::string& sourceName, const PlacementFolders& folders,
           const std::optional<std::string>& targetName, const Known& known) {
    if (folders.same && !targetName) return true;  // already where it belongs

    const std::string source = folders.source + sourceName;
    if (!known.sourceIsFile) {
        const DWORD sourceAttributes = GetFileAttributesA(source.c_str());
        if (!Exists(sourceAttributes) || IsFolder(sourceAttributes)) return false;
    }
    const std::string target = folders.destination + (targetName ? *targetName : sourceName);
    if (!FitsPathBuffer(source) || !FitsPathBuffer(target)) return false;

    std::optional<std::string> movedAside;
    const DWORD targetAttributes =
        known.targetAttributes ? *known.targetAttributes : GetFileAttributesA(target.c_str());
    if (Exists(targetAttributes)) {
        if (IsFolder(targetAttributes))
            return false;  // never deleted or moved to make room for a file
        if (!known.distinctFolders && SameEntry(source, target, Entry::kFile))
            return true;  // already where it belongs, under another spelling
        if (folders.same) {
            // Renaming within one folder: a target that cannot go stays, and that
            // is as good as done.
            if (!DeleteFileA(target.c_str())) return true;
        } else {
            // Attributes that would stop the deletion are cleared; a target
            // without them is left as it is (writing them back unchanged would
            // only cost a call per file).
            if (targetAttributes & kAttributesClearedForDeletion) {
                (void)SetFileAttributesA(target.c_str(),
                                         targetAttributes & ~kAttributesClearedForDeletion);
            }
            if (!DeleteFileA(target.c_str())) {
                movedAside = MoveAside(target);
                if (!movedAside) ReplaceAtRestart(source, target);
            }
        }
    }

    // After ReplaceAtRestart the locked target is still in place and this fails.
    if (CopyFileA(source.c_str(), target.c_str(), FALSE)) return true;
    // The old file goes back to its name rather than leave none there.
    if (movedAside) (void)MoveFileA(movedAside->c_str(), target.c_str());
    return false;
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

}  // namespace

void MakeFolderChain(const std::string& destination) {
    for (const std::string& level : FolderChain(destination, AnsiLeadBytes()))
        (void)CreateDirectoryA(level.c_str(), nullptr);  // a level that exists fails
    (void)CreateDirectoryA(destination.c_str(), nullptr);
}

bool PlaceFile(const std::string& sourceName, const std::string& sourceFolder,
               const std::string& destinationFolder, const std::optional<std::string>& targetName) {
    return Place(sourceName, PlacementFolders(sourceFolder, destinationFolder), targetName,
                 Known{});
}

int CopyMatchingFiles(const std::string& pattern, const std::string& destinationFolder,
                      const std::string& sourceFolder) {
    const std::string searchPath = JoinPath(sourceFolder, pattern);
    if (!FitsPathBuffer(searchPath)) return 0;
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA(searchPath.c_str(), &entry));
    if (!search) return 0;  // nothing matches, and no folder is made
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
        if (!Place(entry.cFileName, placing, std::nullopt, known)) break;
        ++placed;
    } while (FindNextFileA(search.Get(), &entry));
    return placed;
}

}  // namespace qs
