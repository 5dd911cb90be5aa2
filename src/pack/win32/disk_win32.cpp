// The package tree and the output folder on Windows: each level is opened
// relative to the handle of the one above it (NtCreateFile), as itself
// (FILE_OPEN_REPARSE_POINT), and judged by its handle: no reparse point, and
// its final path the one of the folder above with its own name after it. Wine
// follows a link to a file all the same and shows it as a plain file; where
// its handle ends up tells it there.
#include <windows.h>

#include <aclapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "base/win32/folder_security.h"
#include "base/win32/handles.h"
#include "base/win32/ntdll_function.h"
#include "pack/tool/output_folder.h"
#include "pack/tool/package_tree.h"

namespace fs = std::filesystem;

namespace qs {
namespace {

// How many random names are tried for an output folder before giving up: a
// name that is taken may have been prepared by someone else.
constexpr int kFolderNameAttempts = 64;
// How much of the place's own name the output folder's name carries.
constexpr size_t kNameKept = 32;
// A folder's entries are asked for this many bytes at a time.
constexpr DWORD kListingBuffer = 64 * 1024;

using CreateFileFunction = LONG NTAPI(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, IO_STATUS_BLOCK*,
                                      LARGE_INTEGER*, ULONG, ULONG, ULONG, ULONG, void*, ULONG);
// FILE_OPEN, FILE_CREATE, FILE_OPEN_IF; FILE_DIRECTORY_FILE,
// FILE_SYNCHRONOUS_IO_NONALERT, FILE_NON_DIRECTORY_FILE,
// FILE_OPEN_FOR_BACKUP_INTENT, FILE_OPEN_REPARSE_POINT; OBJ_CASE_INSENSITIVE;
// FileRenameInformation.
constexpr ULONG kOpen = 1;
constexpr ULONG kCreate = 2;
constexpr ULONG kOpenOrCreate = 3;
constexpr ULONG kFolderOnly = 0x1;
constexpr ULONG kSynchronous = 0x20;
constexpr ULONG kFileOnly = 0x40;
constexpr ULONG kForBackup = 0x4000;
constexpr ULONG kAsItself = 0x00200000;
constexpr ULONG kCaseInsensitive = 0x40;
constexpr ULONG kFileRenameInformation = 10;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK kListFolder =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

std::string Said(const fs::path& path, DWORD error) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return path.string() + ": " +
           (message.empty() ? "system error " + std::to_string(error) : message);
}

// The entry `name` (one level) relative to the folder's handle, opened or made
// as the disposition says; an empty handle with the system's reason in
// `error`.
UniqueFile OpenRelative(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                        ULONG disposition, ULONG options, DWORD& error) {
    static const auto create = NtdllFunction<CreateFileFunction>("NtCreateFile");
    static const auto statusToError = NtdllFunction<ULONG NTAPI(LONG)>("RtlNtStatusToDosError");
    if (create == nullptr || statusToError == nullptr) {
        error = ERROR_CALL_NOT_IMPLEMENTED;
        return {};
    }
    std::wstring text = name;
    UNICODE_STRING objectName = {static_cast<USHORT>(text.size() * sizeof(wchar_t)),
                                 static_cast<USHORT>(text.size() * sizeof(wchar_t)), text.data()};
    OBJECT_ATTRIBUTES attributes = {};
    attributes.Length = sizeof attributes;
    attributes.RootDirectory = folder;
    attributes.ObjectName = &objectName;
    attributes.Attributes = kCaseInsensitive;
    IO_STATUS_BLOCK status = {};
    HANDLE opened = nullptr;
    const LONG result =
        create(&opened, access, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL, share,
               disposition, options | kSynchronous | kAsItself, nullptr, 0);
    if (result < 0) {
        error = statusToError(result);
        return {};
    }
    return UniqueFile(opened);
}

// Where a handle is, as a path of the program: "C:\..." or "\\server\share\...".
std::optional<std::wstring> FinalPath(HANDLE handle) {
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    std::wstring path(MAX_PATH * 2, L'\0');
    DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), flags);
    if (length >= path.size()) {
        path.assign(length, L'\0');
        length =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), flags);
    }
    if (length == 0 || length >= path.size()) return std::nullopt;
    path.resize(length);
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
    return path;
}

std::wstring Below(const std::wstring& folder, const std::wstring& name) {
    return !folder.empty() && folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

bool SamePath(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the handle is the entry of that final path itself: no reparse point
// (Windows shows a link opened as itself so), and not somewhere else (Wine
// follows a link to a file all the same).
bool IsItself(HANDLE handle, const std::wstring& expected) {
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
    const std::optional<std::wstring> final = FinalPath(handle);
    return final && SamePath(*final, expected);
}

// A folder held open, with its final path.
struct OpenFolder {
    UniqueFile handle;
    std::wstring final;
};

// The levels of a relative path as plain names; nothing when one is none.
std::optional<std::vector<std::wstring>> Levels(const fs::path& relative) {
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return std::nullopt;
    std::vector<std::wstring> levels;
    for (const fs::path& part : relative) {
        std::wstring level = part.wstring();
        if (level.empty() || level == L"." || level == L".." ||
            level.find_first_of(L"\\/:") != std::wstring::npos) {
            return std::nullopt;
        }
        levels.push_back(std::move(level));
    }
    return levels;
}

// The folder of the first `count` levels below `root`, each opened as itself.
std::optional<OpenFolder> OpenLevels(HANDLE root, const std::wstring& rootFinal,
                                     const std::vector<std::wstring>& levels, size_t count,
                                     ACCESS_MASK access, const fs::path& shown,
                                     std::string& error) {
    OpenFolder current;
    current.final = rootFinal;
    HANDLE at = root;
    for (size_t i = 0; i < count; ++i) {
        DWORD failure = 0;
        UniqueFile next = OpenRelative(at, levels[i], access, kShareAll, kOpen,
                                       kFolderOnly | kForBackup, failure);
        const std::wstring final = Below(current.final, levels[i]);
        if (!next) {
            error = Said(shown, failure);
            return std::nullopt;
        }
        if (!IsItself(next.Get(), final)) {
            error = shown.string() + ": a level on its way is a link: it is not followed";
            return std::nullopt;
        }
        current.handle = std::move(next);
        current.final = final;
        at = current.handle.Get();
    }
    return current;
}

std::unique_ptr<PackageFile> OpenFileBelow(HANDLE root, const std::wstring& rootFinal,
                                           const fs::path& base, const fs::path& relative,
                                           std::string& error) {
    const fs::path shown = base / relative;
    const std::optional<std::vector<std::wstring>> levels = Levels(relative);
    if (!levels) {
        error = shown.string() + ": no name of a file below the folder";
        return nullptr;
    }
    std::optional<OpenFolder> folder =
        OpenLevels(root, rootFinal, *levels, levels->size() - 1, kListFolder, shown, error);
    if (!folder) return nullptr;
    DWORD failure = 0;
    UniqueFile file =
        OpenRelative(folder->handle ? folder->handle.Get() : root, levels->back(),
                     GENERIC_READ | SYNCHRONIZE, kShareAll, kOpen, kFileOnly, failure);
    if (!file) {
        error = Said(shown, failure);
        return nullptr;
    }
    if (!IsItself(file.Get(), Below(folder->final, levels->back()))) {
        error = shown.string() + ": is a link, which is not followed";
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.Get(), &info)) {
        error = Said(shown, GetLastError());
        return nullptr;
    }
    const uint64_t size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    const uint64_t ticks =
        (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    // 100-nanosecond steps since 1601, in seconds since 1970.
    const int64_t modified = static_cast<int64_t>(ticks / 10000000ULL) - 11644473600LL;
    return std::make_unique<PackageFile>(file.Release(), size, modified, 0);
}

// The entries of a folder held open for listing, "." and ".." aside: their
// names and what the listing tells of them. False, with the system's reason,
// when it cannot be read.
struct Listed {
    std::wstring name;
    DWORD attributes = 0;
    uint64_t size = 0;
};

bool ListFolder(HANDLE folder, std::vector<Listed>& listed, DWORD& error) {
    std::vector<unsigned char> buffer(kListingBuffer);
    FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;
    while (true) {
        if (!GetFileInformationByHandleEx(folder, kind, buffer.data(),
                                          static_cast<DWORD>(buffer.size()))) {
            error = GetLastError();
            return error == ERROR_NO_MORE_FILES;
        }
        kind = FileFullDirectoryInfo;
        size_t at = 0;
        while (true) {
            const auto* info = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer.data() + at);
            std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") {
                listed.push_back({std::move(name), info->FileAttributes,
                                  static_cast<uint64_t>(info->EndOfFile.QuadPart)});
            }
            if (info->NextEntryOffset == 0) break;
            at += info->NextEntryOffset;
        }
    }
}

bool ListBelow(HANDLE folder, const std::wstring& final, const fs::path& base,
               const fs::path& prefix, size_t depth, std::vector<TreeEntry>& entries,
               std::string& error) {
    std::vector<Listed> listed;
    DWORD failure = 0;
    if (!ListFolder(folder, listed, failure)) {
        error = Said(base / prefix, failure);
        return false;
    }
    for (const Listed& entry : listed) {
        const fs::path relative = prefix / fs::path(entry.name);
        const std::wstring childFinal = Below(final, entry.name);
        TreeEntry found{relative, TreeEntryKind::File, entry.size};
        if ((entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            found.kind = TreeEntryKind::Link;
            entries.push_back(found);
            continue;
        }
        const bool isFolder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        UniqueFile child = OpenRelative(
            folder, entry.name, isFolder ? kListFolder : FILE_READ_ATTRIBUTES | SYNCHRONIZE,
            kShareAll, kOpen, isFolder ? kFolderOnly | kForBackup : kFileOnly, failure);
        if (!child) {
            error = Said(base / relative, failure);
            return false;
        }
        if (!IsItself(child.Get(), childFinal)) {
            found.kind = TreeEntryKind::Link;
            entries.push_back(found);
            continue;
        }
        if (!isFolder) {
            entries.push_back(found);
            continue;
        }
        found.kind = TreeEntryKind::Folder;
        found.size = 0;
        entries.push_back(found);
        if (depth + 1 >= kMaxTreeDepth) {
            error = (base / relative).string() + ": folders nested deeper than " +
                    std::to_string(kMaxTreeDepth) + " levels";
            return false;
        }
        if (!ListBelow(child.Get(), childFinal, base, relative, depth + 1, entries, error))
            return false;
    }
    return true;
}

// Deletes what the folder holds, each entry as itself.
void RemoveBelow(HANDLE folder, size_t depth) {
    std::vector<Listed> listed;
    DWORD failure = 0;
    if (depth >= kMaxTreeDepth || !ListFolder(folder, listed, failure)) return;
    for (const Listed& entry : listed) {
        const bool isFolder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                              (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        UniqueFile child = OpenRelative(folder, entry.name, DELETE | kListFolder, kShareAll, kOpen,
                                        isFolder ? kFolderOnly | kForBackup : 0, failure);
        if (!child) continue;
        if (isFolder) RemoveBelow(child.Get(), depth + 1);
        FILE_DISPOSITION_INFO dispose = {TRUE};
        (void)SetFileInformationByHandle(child.Get(), FileDispositionInfo, &dispose,
                                         sizeof dispose);
    }
}

// The path in the form that the file system's rename takes: "\??\C:\..." or
// "\??\UNC\server\share\...".
std::optional<std::wstring> NtPath(const fs::path& path) {
    const std::wstring given = path.wstring();
    const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::nullopt;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return std::nullopt;
    full.resize(length);
    if (full.compare(0, 4, L"\\\\?\\") == 0) return L"\\??\\" + full.substr(4);
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\??\\UNC\\" + full.substr(2);
    return L"\\??\\" + full;
}

// Renames the open entry to the path, replacing what has that name.
DWORD RenameOpen(HANDLE entry, const std::wstring& ntPath) {
    static const auto setInformation =
        NtdllFunction<FileInformationFunction>("NtSetInformationFile");
    static const auto statusToError = NtdllFunction<ULONG NTAPI(LONG)>("RtlNtStatusToDosError");
    if (setInformation == nullptr || statusToError == nullptr) return ERROR_CALL_NOT_IMPLEMENTED;
    // FILE_RENAME_INFORMATION: whether to replace, the folder the name is
    // relative to (none), the name's length in bytes, and the name.
    struct Head {
        BOOLEAN replaceIfExists;
        HANDLE rootDirectory;
        ULONG fileNameLength;
    };
    const size_t nameOffset = offsetof(Head, fileNameLength) + sizeof(ULONG);
    std::vector<char> information(nameOffset + (ntPath.size() + 1) * sizeof(wchar_t));
    const Head head = {TRUE, nullptr, static_cast<ULONG>(ntPath.size() * sizeof(wchar_t))};
    std::memcpy(information.data(), &head, sizeof head);
    std::memcpy(information.data() + nameOffset, ntPath.data(), ntPath.size() * sizeof(wchar_t));
    IO_STATUS_BLOCK status = {};
    const LONG result =
        setInformation(entry, &status, information.data(), static_cast<ULONG>(information.size()),
                       kFileRenameInformation);
    return result >= 0 ? ERROR_SUCCESS : statusToError(result);
}

// What a folder passes on to what is made in it, as entries that pass the
// same on from another folder and grant nothing there: a folder made in that
// one gets the rights of a folder made in the first, a file those of a file.
std::vector<std::vector<BYTE>> AcesPassedOn(HANDLE folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    std::vector<std::vector<BYTE>> aces;
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
        return aces;
    }
    for (DWORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, index, reinterpret_cast<void**>(&header))) break;
        if ((header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) == 0) continue;
        std::vector<BYTE> ace(reinterpret_cast<BYTE*>(header),
                              reinterpret_cast<BYTE*>(header) + header->AceSize);
        reinterpret_cast<ACE_HEADER*>(ace.data())->AceFlags =
            (header->AceFlags & ~INHERITED_ACE) | INHERIT_ONLY_ACE;
        aces.push_back(std::move(ace));
    }
    LocalFree(descriptor);
    return aces;
}

}  // namespace

// --- PackageFile, PackageTree ---------------------------------------------------

PackageFile::PackageFile(NativeFile file, uint64_t size, int64_t modified, unsigned permissions)
    : file_(file), size_(size), modified_(modified), permissions_(permissions) {}

PackageFile::~PackageFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

NativeFile PackageFile::Release() {
    return std::exchange(file_, INVALID_HANDLE_VALUE);
}

std::string PackageFile::Read(uint64_t offset, size_t count) const {
    std::string bytes(count, '\0');
    size_t got = 0;
    while (got < count) {
        OVERLAPPED at = {};
        const uint64_t position = offset + got;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(count - got, 1u << 30));
        DWORD read = 0;
        if (!ReadFile(file_, bytes.data() + got, piece, &read, &at) || read == 0) break;
        got += read;
    }
    bytes.resize(got);
    return bytes;
}

struct PackageTree::Folder {
    UniqueFile handle;
    std::wstring final;
};

PackageTree::PackageTree(fs::path path, std::unique_ptr<Folder> folder)
    : path_(std::move(path)), folder_(std::move(folder)) {}

PackageTree::~PackageTree() = default;

std::unique_ptr<PackageTree> PackageTree::Open(const fs::path& folder, std::string& error) {
    UniqueFile handle(CreateFileW(folder.wstring().c_str(), kListFolder, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!handle || !GetFileInformationByHandle(handle.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = folder.string() + ": no such folder";
        return nullptr;
    }
    std::optional<std::wstring> final = FinalPath(handle.Get());
    if (!final) {
        error = Said(folder, GetLastError());
        return nullptr;
    }
    return std::make_unique<PackageTree>(
        folder, std::make_unique<Folder>(Folder{std::move(handle), std::move(*final)}));
}

std::optional<std::vector<TreeEntry>> PackageTree::List(std::string& error) const {
    std::vector<TreeEntry> entries;
    if (!ListBelow(folder_->handle.Get(), folder_->final, path_, {}, 0, entries, error))
        return std::nullopt;
    return entries;
}

std::unique_ptr<PackageFile> PackageTree::OpenFile(const fs::path& relative,
                                                   std::string& error) const {
    return OpenFileBelow(folder_->handle.Get(), folder_->final, path_, relative, error);
}

// --- OutputFile, OutputFolder ---------------------------------------------------

OutputFile::OutputFile(NativeFile file) : file_(file) {}

OutputFile::~OutputFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool OutputFile::Write(const char* bytes, size_t count) {
    while (count > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file_, bytes, piece, &written, nullptr) || written == 0) return false;
        bytes += written;
        count -= written;
    }
    return true;
}

NativeFile OutputFile::Release() {
    return std::exchange(file_, INVALID_HANDLE_VALUE);
}

bool OutputFile::Close() {
    const HANDLE file = std::exchange(file_, INVALID_HANDLE_VALUE);
    return file != INVALID_HANDLE_VALUE && CloseHandle(file);
}

struct OutputFolder::Held {
    UniqueFile folder;  // held without sharing its deletion: nobody renames it meanwhile
    std::wstring final;
};

OutputFolder::OutputFolder(fs::path path, std::unique_ptr<Held> held)
    : path_(std::move(path)), held_(std::move(held)) {}

OutputFolder::~OutputFolder() {
    RemoveBelow(held_->folder.Get(), 0);
    FILE_DISPOSITION_INFO dispose = {TRUE};
    (void)SetFileInformationByHandle(held_->folder.Get(), FileDispositionInfo, &dispose,
                                     sizeof dispose);
}

namespace {

std::unique_ptr<OutputFolder> MakeOutputFolder(const fs::path& parent, const std::wstring& stem,
                                               std::string& problem) {
    UniqueFile parentFolder(CreateFileW(parent.wstring().c_str(), READ_CONTROL | kListFolder,
                                        kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!parentFolder) {
        problem = Said(parent, GetLastError());
        return nullptr;
    }
    // Nothing is granted on the folder itself but to this user, SYSTEM and the
    // Administrators; what is made in it inherits what it would where it goes.
    FolderSecurity security(0, AcesPassedOn(parentFolder.Get()));
    if (!security.Attributes()) {
        problem = parent.string() + ": the rights of a folder of its own cannot be put together";
        return nullptr;
    }
    std::random_device random;
    for (int attempt = 0; attempt < kFolderNameAttempts; ++attempt) {
        wchar_t number[20];
        swprintf(number, sizeof number / sizeof *number, L"%08x%08x", random(), random());
        const fs::path path = parent / (stem + number);
        if (!CreateDirectoryW(path.wstring().c_str(), security.Attributes())) {
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
            problem = Said(path, GetLastError());
            return nullptr;
        }
        auto held = std::make_unique<OutputFolder::Held>();
        held->folder = UniqueFile(
            CreateFileW(path.wstring().c_str(),
                        DELETE | READ_CONTROL | kListFolder | FILE_ADD_FILE |
                            FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        std::optional<std::wstring> final =
            held->folder ? FinalPath(held->folder.Get()) : std::nullopt;
        // The folder just made, or someone else's put in its place: that one
        // is left as it is, and not used.
        if (!final || !IsItself(held->folder.Get(), *final) ||
            !IsSetupsOwnFolder(held->folder.Get())) {
            problem = path.string() + ": was taken by someone else as it was made";
            return nullptr;
        }
        held->final = *final;
        return std::make_unique<OutputFolder>(path, std::move(held));
    }
    problem = parent.string() + ": no folder of a new name can be made there";
    return nullptr;
}

}  // namespace

std::unique_ptr<OutputFolder> OutputFolder::Beside(const fs::path& place, std::string& problem) {
    std::error_code error;
    const fs::path full = fs::absolute(place, error);
    if (!error) fs::create_directories(full.parent_path(), error);
    if (error) {
        problem = full.parent_path().string() + ": " + error.message();
        return nullptr;
    }
    return MakeOutputFolder(full.parent_path(),
                            L".qspack-" + full.filename().wstring().substr(0, kNameKept) + L"-",
                            problem);
}

std::unique_ptr<OutputFolder> OutputFolder::Temporary(std::string& problem) {
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error) {
        problem = "no temporary folder: " + error.message();
        return nullptr;
    }
    return MakeOutputFolder(temporary, L".qspack-", problem);
}

bool OutputFolder::MakeFolder(const fs::path& relative, std::string& problem) {
    const fs::path shown = path_ / relative;
    const std::optional<std::vector<std::wstring>> levels = Levels(relative);
    if (!levels) {
        problem = shown.string() + ": no name of a folder below it";
        return false;
    }
    UniqueFile current;
    HANDLE at = held_->folder.Get();
    for (const std::wstring& level : *levels) {
        DWORD failure = 0;
        current = OpenRelative(at, level, kListFolder | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY,
                               kShareAll, kOpenOrCreate, kFolderOnly | kForBackup, failure);
        if (!current) {
            problem = Said(shown, failure);
            return false;
        }
        at = current.Get();
    }
    return true;
}

std::unique_ptr<OutputFile> OutputFolder::MakeFile(const fs::path& relative, std::string& problem,
                                                   unsigned permissions) {
    (void)permissions;  // a file made here has the rights the folder passes on
    const fs::path shown = path_ / relative;
    const std::optional<std::vector<std::wstring>> levels = Levels(relative);
    if (!levels) {
        problem = shown.string() + ": no name of a file below it";
        return nullptr;
    }
    std::optional<OpenFolder> folder =
        OpenLevels(held_->folder.Get(), held_->final, *levels, levels->size() - 1,
                   kListFolder | FILE_ADD_FILE, shown, problem);
    if (!folder) return nullptr;
    DWORD failure = 0;
    UniqueFile file =
        OpenRelative(folder->handle ? folder->handle.Get() : held_->folder.Get(), levels->back(),
                     GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, kCreate, kFileOnly, failure);
    if (!file) {
        problem = Said(shown, failure);
        return nullptr;
    }
    return std::make_unique<OutputFile>(file.Release());
}

bool OutputFolder::Remove(const fs::path& relative, std::string& problem) {
    const fs::path shown = path_ / relative;
    const std::optional<std::vector<std::wstring>> levels = Levels(relative);
    if (!levels) {
        problem = shown.string() + ": no name of a file below it";
        return false;
    }
    std::optional<OpenFolder> folder = OpenLevels(held_->folder.Get(), held_->final, *levels,
                                                  levels->size() - 1, kListFolder, shown, problem);
    if (!folder) return false;
    DWORD failure = 0;
    UniqueFile file =
        OpenRelative(folder->handle ? folder->handle.Get() : held_->folder.Get(), levels->back(),
                     DELETE | SYNCHRONIZE, kShareAll, kOpen, kFileOnly, failure);
    FILE_DISPOSITION_INFO dispose = {TRUE};
    if (!file ||
        !SetFileInformationByHandle(file.Get(), FileDispositionInfo, &dispose, sizeof dispose)) {
        problem = Said(shown, file ? GetLastError() : failure);
        return false;
    }
    return true;
}

std::unique_ptr<PackageFile> OutputFolder::OpenFile(const fs::path& relative,
                                                    std::string& problem) const {
    return OpenFileBelow(held_->folder.Get(), held_->final, path_, relative, problem);
}

std::unique_ptr<PackageTree> OutputFolder::OpenTree(const fs::path& relative,
                                                    std::string& problem) const {
    const std::optional<std::vector<std::wstring>> levels = Levels(relative);
    if (!levels) {
        problem = (path_ / relative).string() + ": no name of a folder below it";
        return nullptr;
    }
    std::optional<OpenFolder> folder =
        OpenLevels(held_->folder.Get(), held_->final, *levels, levels->size(), kListFolder,
                   path_ / relative, problem);
    if (!folder) return nullptr;
    return std::make_unique<PackageTree>(path_ / relative,
                                         std::make_unique<PackageTree::Folder>(PackageTree::Folder{
                                             std::move(folder->handle), std::move(folder->final)}));
}

bool OutputFolder::MoveOut(const fs::path& relative, const fs::path& place, std::string& problem) {
    const fs::path shown = path_ / relative;
    const std::optional<std::vector<std::wstring>> levels = Levels(relative);
    const std::optional<std::wstring> target = NtPath(place);
    if (!levels || !target) {
        problem = shown.string() + ": no name to move it by";
        return false;
    }
    std::optional<OpenFolder> folder = OpenLevels(held_->folder.Get(), held_->final, *levels,
                                                  levels->size() - 1, kListFolder, shown, problem);
    if (!folder) return false;
    DWORD failure = 0;
    UniqueFile entry =
        OpenRelative(folder->handle ? folder->handle.Get() : held_->folder.Get(), levels->back(),
                     DELETE | SYNCHRONIZE, kShareAll, kOpen, kForBackup, failure);
    if (entry) failure = RenameOpen(entry.Get(), *target);
    if (failure != ERROR_SUCCESS) {
        problem = Said(place, failure);
        return false;
    }
    return true;
}

}  // namespace qs
