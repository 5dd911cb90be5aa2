#include "base/win32/restart_operations.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "base/core/product_files.h"
#include "base/core/restart_queue.h"
#include "base/core/wininit_section.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/code_pages.h"
#include "base/win32/file_attributes.h"
#include "base/win32/file_entry.h"
#include "base/win32/handles.h"

namespace qs {
namespace {

// Where the system keeps its delayed moves; not redirected for 32-bit programs.
constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingOperations[] = L"PendingFileRenameOperations";
// The file in the Windows folder whose [rename] section Windows 95, 98 and Me
// carry out.
constexpr char kWininitName[] = "WININIT.INI";

// A path as the queue is searched for it: whole, in capitals (names differ in
// letter case only are one name).
std::wstring NameKey(std::wstring_view path) {
    std::wstring key(path);
    if (!key.empty()) CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

UniqueKey OpenSessionManager(REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, access | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS) {
        return {};
    }
    return UniqueKey(key);
}

// The delayed-move value as it stands, when it is a list (REG_MULTI_SZ, in
// whole characters). What is read is written back, but for what goes, so a
// value the program does not know how to read is left alone.
std::optional<std::wstring> ReadDelayedMoves(HKEY key) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, kPendingOperations, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_MULTI_SZ || size % sizeof(wchar_t) != 0) {
        return std::nullopt;
    }
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, kPendingOperations, nullptr, &type,
                         reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ || size % sizeof(wchar_t) != 0) {
        return std::nullopt;
    }
    value.resize(size / sizeof(wchar_t));
    return value;
}

// WININIT.INI larger than this is nobody's list of renames: it is left alone.
constexpr LONGLONG kWininitReadLimit = 1 << 20;
// How many names beside WININIT.INI are tried for its new file.
constexpr int kNewFileTries = 16;

// WININIT.INI as its bytes, read as the file itself.
struct WininitBytes {
    std::string bytes;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
};

// The file's bytes; empty when there is no file. Nothing when it cannot be
// read, or is no plain file (a link of either kind, a file with other names),
// whose bytes are someone else's file's.
std::optional<WininitBytes> ReadWininit(const std::string& path) {
    OpenedEntry file(path, GENERIC_READ | FILE_READ_ATTRIBUTES, FILE_SHARE_READ);
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return WininitBytes{};
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER size;
    if (!file.IsPlainFile() || !GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !GetFileSizeEx(file.Get(), &size) || size.QuadPart > kWininitReadLimit) {
        return std::nullopt;
    }
    WininitBytes read;
    read.attributes = info.dwFileAttributes;
    read.bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t have = 0;
    while (have < read.bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), read.bytes.data() + have,
                      static_cast<DWORD>(read.bytes.size() - have), &got, nullptr)) {
            return std::nullopt;
        }
        if (got == 0) break;
        have += got;
    }
    // A file that shrank meanwhile is read as far as it goes.
    read.bytes.resize(have);
    return read;
}

// Gives the file a new name, replacing what has that name: the name itself, a
// link in its place included, never what a link points to.
bool RenameOver(HANDLE file, const std::string& path) {
    // In the file system's own form, which every Windows takes here.
    const std::wstring name = L"\\??\\" + Widen(path);
    std::vector<BYTE> information(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(information.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, name.data(), name.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                      static_cast<DWORD>(information.size())) != FALSE;
}

// Marks the open file to go when it is closed, or takes the mark back.
bool DeleteWhenClosed(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition = {static_cast<BOOLEAN>(deleted)};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

// Replaces WININIT.INI with a new file of these bytes, made beside it and
// renamed over it once it is whole: whoever reads the file sees it whole, the
// old or the new one, and a link in its place is replaced, not written
// through. Until then the new file goes when it is closed, so that a setup
// that ends in the middle leaves none behind. It keeps the old one's hidden,
// system and archive marks.
bool ReplaceWininit(const std::string& path, const std::string& bytes, DWORD attributes) {
    const DWORD kept =
        attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    UniqueFile file;
    std::string made;
    for (int attempt = 0; attempt < kNewFileTries && !file; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%lx-%lx-%d.tmp", GetCurrentProcessId(),
                      static_cast<unsigned long>(GetTickCount()), attempt);
        made = path + suffix;
        // CREATE_NEW: never a name that is there, a link among them.
        file.Reset(CreateFileA(
            made.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
            (kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (!file) return false;
    const bool marked = DeleteWhenClosed(file.Get(), true);
    bool whole = true;
    size_t written = 0;
    while (whole && written < bytes.size()) {
        DWORD wrote = 0;
        whole = WriteFile(file.Get(), bytes.data() + written,
                          static_cast<DWORD>(bytes.size() - written), &wrote, nullptr) &&
                wrote != 0;
        written += wrote;
    }
    if (whole && FlushFileBuffers(file.Get()) && (!marked || DeleteWhenClosed(file.Get(), false)) &&
        RenameOver(file.Get(), path)) {
        return true;
    }
    // What was written of it goes with it.
    if (marked && DeleteWhenClosed(file.Get(), true)) return false;
    file.Reset();
    (void)DeleteFileA(made.c_str());
    return false;
}

// Takes off both queues what the rule takes off for the names the predicate
// accepts, and deletes the files that were to take them.
void Cancel(const std::function<bool(std::wstring_view)>& isTarget, CancelledWork what) {
    std::vector<std::string> leftovers;
    if (UniqueKey key = OpenSessionManager(KEY_QUERY_VALUE | KEY_SET_VALUE)) {
        std::optional<Cancellation<std::wstring>> cancelled;
        if (std::optional<std::wstring> value = ReadDelayedMoves(key.Get()))
            cancelled = CancelInQueue(*value, isTarget, what);
        if (cancelled && cancelled->changed) {
            const LONG written =
                cancelled->kept.empty()
                    ? RegDeleteValueW(key.Get(), kPendingOperations)
                    : RegSetValueExW(key.Get(), kPendingOperations, 0, REG_MULTI_SZ,
                                     reinterpret_cast<const BYTE*>(cancelled->kept.data()),
                                     static_cast<DWORD>(cancelled->kept.size() * sizeof(wchar_t)));
            // One that the process's code page cannot name stays where it
            // is: a copy of setup's beside the file, which nothing moves.
            if (written == ERROR_SUCCESS) {
                for (const std::wstring& leftover : cancelled->leftovers) {
                    if (std::optional<std::string> path = NarrowPath(leftover))
                        leftovers.push_back(*path);
                }
            }
        }
    }
    const std::string wininit = WininitPath();
    if (std::optional<WininitBytes> file = ReadWininit(wininit); file && !file->bytes.empty()) {
        auto cancelled = CancelInWininit(
            file->bytes, [&isTarget](std::string_view path) { return isTarget(Widen(path)); },
            what);
        if (cancelled && cancelled->changed &&
            ReplaceWininit(wininit, cancelled->kept, file->attributes)) {
            leftovers.insert(leftovers.end(), cancelled->leftovers.begin(),
                             cancelled->leftovers.end());
        }
    }
    // Only now, with nothing left on the queue that would delete the name they
    // were to take. One in use goes at the restart; a link is left as it is.
    for (const std::string& leftover : leftovers) {
        const DWORD attributes = GetFileAttributesA(leftover.c_str());
        if (!Exists(attributes) || IsFolder(attributes)) continue;
        if (DeleteFileEntry(leftover, attributes) == EntryDeletion::kNotDeleted)
            (void)DeleteAtRestart(leftover);
    }
}

// The path made full and in the system's spelling of separators and dots.
std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

std::wstring WithSeparator(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

}  // namespace

std::string WininitPath() {
    char folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) return {};
    return JoinPath(std::string_view(folder, length), kWininitName);
}

bool AddWininitEntry(const std::string& file, const std::optional<std::string>& entry) {
    if (!entry || file.empty()) return false;
    const std::optional<WininitBytes> read = ReadWininit(file);
    if (!read) return false;
    const std::optional<std::string> added = AddRenameEntry(read->bytes, *entry);
    return added && ReplaceWininit(file, *added, read->attributes);
}

bool DeleteAtRestart(const std::string& path) {
    if (MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
    return AddWininitEntry(WininitPath(), DeletionEntry(path));
}

void CancelDeletionAtRestart(const std::string& path) {
    const std::wstring key = NameKey(Widen(path));
    if (key.empty()) return;
    const std::wstring below = key.back() == L'\\' ? key : key + L'\\';
    Cancel(
        [&key, &below](std::wstring_view name) {
            const std::wstring queued = NameKey(name);
            return queued == key || queued.rfind(below, 0) == 0;
        },
        CancelledWork::kReplacementAndDeletion);
}

void RenameAtRestart(const std::string& existing, const std::string& newName) {
    // Without MOVEFILE_REPLACE_EXISTING: the file at the new name is deleted by an
    // earlier request, never replaced by this one.
    if (MoveFileExA(existing.c_str(), newName.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT)) return;
    (void)AddWininitEntry(WininitPath(), RenameEntry(existing, newName));
}

bool PutBackAtRestart(const std::string& movedAside, const std::string& name) {
    return MoveFileExA(movedAside.c_str(), name.c_str(),
                       MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool RestartQueue::WaitsFor(const std::string& path) {
    if (!read_) {
        read_ = true;
        if (UniqueKey key = OpenSessionManager(KEY_QUERY_VALUE)) {
            std::optional<std::vector<QueuedOperation>> operations;
            if (std::optional<std::wstring> value = ReadDelayedMoves(key.Get()))
                operations = ReadQueuedOperations(*value);
            for (const QueuedOperation& operation :
                 operations.value_or(std::vector<QueuedOperation>{})) {
                names_.insert(NameKey(
                    QueuedPath(operation.newName.empty() ? operation.file : operation.newName)));
            }
        }
        // Every entry's key and value, which covers both names of a move.
        const std::optional<WininitBytes> file = ReadWininit(WininitPath());
        if (std::optional<RenameSection> section =
                file ? ReadRenameSection(file->bytes) : std::nullopt) {
            for (const RenameSectionEntry& entry : section->entries) {
                if (!entry.hasValue) continue;
                names_.insert(NameKey(Widen(entry.key)));
                names_.insert(NameKey(Widen(entry.value)));
            }
        }
    }
    return names_.count(NameKey(Widen(path))) != 0;
}

void RestartQueue::Queued(const std::string& path) {
    names_.insert(NameKey(Widen(path)));
}

void RestartQueue::CancelFor(const std::string& path) {
    const std::wstring key = NameKey(Widen(path));
    Cancel([&key](std::wstring_view name) { return NameKey(name) == key; },
           CancelledWork::kReplacementAndDeletion);
    names_.erase(key);
}

void CancelReplacementsOf(const std::string& installFolder, const std::vector<std::string>& files) {
    // The folder as given, and where it really is: a setup may have named it
    // otherwise (another drive that names it, a link to it) than the
    // uninstaller's own path does.
    std::vector<std::wstring> folders = {WithSeparator(FullPath(Widen(installFolder)))};
    if (std::optional<std::wstring> final = FinalFolderPath(folders.front()))
        folders.push_back(WithSeparator(*final));
    std::unordered_set<std::wstring> names;
    std::vector<std::wstring> staging;
    for (const std::wstring& folder : folders)
        staging.push_back(NameKey(folder + Widen(kStagingFolderName)));
    const std::wstring given = NameKey(folders.front());
    for (const std::string& file : files) {
        const std::wstring full = FullPath(Widen(file));
        const std::wstring key = NameKey(full);
        if (key.rfind(given, 0) != 0) {
            names.insert(key);
            continue;
        }
        const std::wstring inside = key.substr(given.size());
        for (const std::wstring& folder : folders) names.insert(NameKey(folder) + inside);
    }
    Cancel(
        [&names, &staging](std::wstring_view name) {
            const std::wstring key = NameKey(name);
            if (names.count(key) != 0) return true;
            for (const std::wstring& folder : staging) {
                if (key == folder || key.rfind(folder + L'\\', 0) == 0) return true;
            }
            return false;
        },
        CancelledWork::kReplacement);
}

}  // namespace qs
