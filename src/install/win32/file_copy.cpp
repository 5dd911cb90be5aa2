#include "install/win32/file_copy.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "base/win32/code_pages.h"
#include "base/win32/file_in_folder.h"
#include "install/core/placement_rules.h"
#include "base/win32/ntdll_function.h"

namespace qs {
namespace {

// The attributes that a copy takes over from its source, as CopyFile's do; the
// others (compressed, sparse, a link...) belong to how a file is stored.
constexpr DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

constexpr DWORD kCopyBufferSize = 256 * 1024;

bool CopyContents(HANDLE from, HANDLE to, CopyBuffer& buffer) {
    if (buffer.size() < kCopyBufferSize) buffer.resize(kCopyBufferSize);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(from, buffer.data(), kCopyBufferSize, &read, nullptr)) return false;
        if (read == 0) return true;
        DWORD written = 0;
        if (!WriteFile(to, buffer.data(), read, &written, nullptr)) return false;
        if (written != read) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
    }
}

// The rename of an open file, as the file system does it for MoveFileEx: to
// an absolute name in its own form.
constexpr ULONG kFileRenameInformation = 10;

// FILE_RENAME_INFORMATION with the new name behind it: whether to replace a
// file under that name, a folder the name is relative to (none), the name's
// length in bytes, and the name.
struct RenameHead {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    ULONG fileNameLength;
};
constexpr size_t kRenameNameOffset = offsetof(RenameHead, fileNameLength) + sizeof(ULONG);

// The rename information for the target's full path, or nothing when that has
// no name the file system's rename knows.
std::optional<std::vector<char>> RenameInformation(const std::string& target, bool replace) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(target.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    const std::optional<std::string> nt = NtObjectPath(std::string_view(full, length));
    if (!nt) return std::nullopt;
    const int wide =
        MultiByteToWideChar(CP_ACP, 0, nt->data(), static_cast<int>(nt->size()), nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::vector<char> information(kRenameNameOffset +
                                  (static_cast<size_t>(wide) + 1) * sizeof(WCHAR));
    RenameHead head = {static_cast<BOOLEAN>(replace ? TRUE : FALSE), nullptr,
                       static_cast<ULONG>(wide * sizeof(WCHAR))};
    std::memcpy(information.data(), &head, sizeof head);
    MultiByteToWideChar(CP_ACP, 0, nt->data(), static_cast<int>(nt->size()),
                        reinterpret_cast<WCHAR*>(information.data() + kRenameNameOffset), wide);
    return information;
}

}  // namespace

bool CopiedFile::Copy(const std::string& source, const std::string& path, HANDLE folder) {
    file_.Reset();
    // Shared as CopyFile shares it: a source that another program writes to
    // while sharing reading is read as it stands.
    UniqueFile from(CreateFileA(source.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!from) return false;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(from.Get(), FileBasicInfo, &basic, sizeof basic))
        return false;
    // Made plain and given the source's attributes once it is written, so that
    // a copy that fails can still be deleted.
    UniqueFile to = folder != nullptr
                        ? OpenFileIn(folder, FileName(path), FileInFolder::kCreateNew)
                        : UniqueFile(CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!to) return false;
    FILE_BASIC_INFO finished = {};
    finished.LastWriteTime = basic.LastWriteTime;
    finished.FileAttributes = basic.FileAttributes & kCopiedAttributes;
    if (finished.FileAttributes == 0) finished.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!CopyContents(from.Get(), to.Get(), buffer_) ||
        !SetFileInformationByHandle(to.Get(), FileBasicInfo, &finished, sizeof finished)) {
        const DWORD error = GetLastError();
        FILE_DISPOSITION_INFO dispose = {TRUE};
        const bool disposed =
            SetFileInformationByHandle(to.Get(), FileDispositionInfo, &dispose, sizeof dispose);
        to.Reset();
        if (!disposed && folder == nullptr) (void)DeleteFileA(path.c_str());
        SetLastError(error);
        return false;
    }
    file_ = std::move(to);
    path_ = path;
    return true;
}

bool CopiedFile::RenameTo(const std::string& name, bool replace) {
    static const auto setInformation =
        NtdllFunction<FileInformationFunction>("NtSetInformationFile");
    static const auto statusToError = NtdllFunction<ULONG NTAPI(LONG)>("RtlNtStatusToDosError");
    std::optional<std::vector<char>> information = RenameInformation(name, replace);
    if (file_ && information && setInformation != nullptr && statusToError != nullptr) {
        IO_STATUS_BLOCK status = {};
        const LONG result =
            setInformation(file_.Get(), &status, information->data(),
                           static_cast<ULONG>(information->size()), kFileRenameInformation);
        if (result >= 0) {
            file_.Reset();
            path_.clear();  // the copy is no more: it is the file of that name now
            return true;
        }
        SetLastError(statusToError(result));
        return false;
    }
    // No rename of the open file: by path, as MoveFileEx does it.
    file_.Reset();
    if (!MoveFileExA(path_.c_str(), name.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0))
        return false;
    path_.clear();
    return true;
}

void CopiedFile::Discard() {
    if (file_) {
        // It carries its source's attributes, read-only among them.
        FILE_BASIC_INFO plain = {};
        plain.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        (void)SetFileInformationByHandle(file_.Get(), FileBasicInfo, &plain, sizeof plain);
        FILE_DISPOSITION_INFO dispose = {TRUE};
        if (SetFileInformationByHandle(file_.Get(), FileDispositionInfo, &dispose,
                                       sizeof dispose)) {
            file_.Reset();
            return;
        }
        file_.Reset();
    }
    if (!path_.empty()) (void)DeleteFileA(path_.c_str());
    path_.clear();
}

}  // namespace qs
