#include "install/win32/file_placement.h"

#include <windows.h>

#include <string_view>

#include "app/core/paths.h"
#include "app/win32/handles.h"
#include "install/core/placement_rules.h"
#include "uninstall/win32/restart_operations.h"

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

// Whether two paths name the very same file, however they are spelled (letter
// case, short names, a folder reached another way, a second hard link):
// deleting the target would then delete the source.
bool SameFile(const std::string& a, const std::string& b) {
    auto open = [](const std::string& path) {
        // No access to the contents, so a file held without sharing opens too.
        return UniqueFile(CreateFileA(path.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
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

}  // namespace

void MakeFolderChain(const std::string& destination) {
    for (const std::string& level : FolderChain(destination))
        (void)CreateDirectoryA(level.c_str(), nullptr);  // a level that exists fails
    (void)CreateDirectoryA(destination.c_str(), nullptr);
}

bool PlaceFile(const std::string& sourceName, const std::string& sourceFolder,
               const std::string& destinationFolder, const std::optional<std::string>& targetName) {
    const std::string sourceWithSeparator = FolderWithSeparator(sourceFolder);
    const std::string destinationWithSeparator = FolderWithSeparator(destinationFolder);
    const bool sameFolder = SameFolderText(sourceWithSeparator, destinationWithSeparator);
    if (sameFolder && !targetName) return true;  // already where it belongs

    const std::string source = sourceWithSeparator + sourceName;
    const DWORD sourceAttributes = GetFileAttributesA(source.c_str());
    if (!Exists(sourceAttributes) || IsFolder(sourceAttributes)) return false;
    const std::string target = destinationWithSeparator + (targetName ? *targetName : sourceName);
    if (!FitsPathBuffer(source) || !FitsPathBuffer(target)) return false;

    std::optional<std::string> movedAside;
    const DWORD targetAttributes = GetFileAttributesA(target.c_str());
    if (Exists(targetAttributes)) {
        if (IsFolder(targetAttributes))
            return false;  // never deleted or moved to make room for a file
        if (SameFile(source, target))
            return true;  // already where it belongs, under another spelling
        if (sameFolder) {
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

int CopyMatchingFiles(const std::string& pattern, const std::string& destinationFolder,
                      const std::string& sourceFolder) {
    const std::string searchPath = JoinPath(sourceFolder, pattern);
    if (!FitsPathBuffer(searchPath)) return 0;
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA(searchPath.c_str(), &entry));
    if (!search) return 0;  // nothing matches, and no folder is made
    if (!Exists(GetFileAttributesA(destinationFolder.c_str()))) MakeFolderChain(destinationFolder);

    const PatternFolders folders = FoldersForPattern(pattern, sourceFolder, destinationFolder);
    int placed = 0;
    do {
        std::string_view name = entry.cFileName;
        if (name == "." || name == "..") continue;
        // A matching folder is no file to place: it is neither copied nor
        // descended into, and nothing of its name in the destination is touched.
        // It is no failure either, so the files after it are still placed.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        if (!PlaceFile(entry.cFileName, folders.source, folders.target)) break;
        ++placed;
    } while (FindNextFileA(search.Get(), &entry));
    return placed;
}

}  // namespace qs
