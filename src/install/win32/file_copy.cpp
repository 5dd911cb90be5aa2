#include "install/win32/file_copy.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "base/win32/ansi_code_page.h"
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

// The rename information for a name, relative to the folder `root` when one
// is given, else an absolute name in the file system's own form.
std::optional<std::vector<char>> RenameInformationFor(std::string_view name, HANDLE root,
                                                      bool replace) {
    const int wide =
        MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::vector<char> information(kRenameNameOffset +
                                  (static_cast<size_t>(wide) + 1) * sizeof(WCHAR));
    RenameHead head = {static_cast<BOOLEAN>(replace ? TRUE : FALSE), root,
                       static_cast<ULONG>(wide * sizeof(WCHAR))};
    std::memcpy(information.data(), &head, sizeof head);
    MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()),
                        reinterpret_cast<WCHAR*>(information.data() + kRenameNameOffset), wide);
    return information;
}

// The rename information for the target's full path, or nothing when that has
// no name the file system's rename knows.
std::optional<std::vector<char>> RenameInformation(const std::string& target, bool replace) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(target.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    const std::optional<std::string> nt = NtObjectPath(std::string_view(full, length));
    if (!nt) return std::nullopt;
    return RenameInformationFor(*nt, nullptr, replace);
}

// Renames the open file; the system's reason when it could not.
DWORD RenameOpenFile(HANDLE file, std::optional<std::vector<char>> information) {
    static const auto setInformation =
        NtdllFunction<FileInformationFunction>("NtSetInformationFile");
    static const auto statusToError = NtdllFunction<ULONG NTAPI(LONG)>("RtlNtStatusToDosError");
    if (!information) return ERROR_INVALID_NAME;
    if (setInformation == nullptr || statusToError == nullptr) return ERROR_CALL_NOT_IMPLEMENTED;
    IO_STATUS_BLOCK status = {};
    const LONG result =
        setInformation(file, &status, information->data(), static_cast<ULONG>(information->size()),
                       kFileRenameInformation);
    return result >= 0 ? ERROR_SUCCESS : statusToError(result);
}

// A new file under the path, which must not be there, in the folder by its
// handle when one is given.
UniqueFile CreateNewFile(const std::string& path, HANDLE folder) {
    if (folder != nullptr) return OpenFileIn(folder, FileName(path), FileInFolder::kCreateNew);
    return UniqueFile(CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Deletes a new file that could not be written whole, and keeps the reason
// why it could not.
void Abandon(UniqueFile& file, const std::string& path, HANDLE folder) {
    const DWORD error = GetLastError();
    FILE_DISPOSITION_INFO dispose = {TRUE};
    const bool disposed =
        SetFileInformationByHandle(file.Get(), FileDispositionInfo, &dispose, sizeof dispose);
    file.Reset();
    if (!disposed && folder == nullptr) (void)DeleteFileA(path.c_str());
    SetLastError(error);
}

}  // namespace

// The source, which nobody needs after this copy, becomes the copy: one
// rename instead of writing every byte once more and deleting the source
// afterwards. It keeps its contents, attributes and time of last writing; its
// rights are those of the folder it was unpacked in, and are set to those of a
// file made where it ends up before anyone can open it there by its new name
// (it is held without sharing). kNot: left where it was, to be copied.
CopiedFile::Moved CopiedFile::MoveSource(const std::string& source, const std::string& path,
                                         HANDLE folder, const SourceMove& move) {
    const PSECURITY_DESCRIPTOR rights = move.rights.For(GetParentFolder(move.target));
    if (rights == nullptr) return Moved::kNot;
    // The link itself if it is one, and shared with nobody.
    UniqueFile file(CreateFileA(
        source.c_str(), DELETE | READ_CONTROL | WRITE_DAC | FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return Moved::kNot;
    // A file with another name, or a link, is not taken away from there: its
    // rights would change under that other name too.
    FILE_STANDARD_INFO standard;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(file.Get(), FileStandardInfo, &standard, sizeof standard) ||
        !GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic) ||
        standard.NumberOfLinks != 1 || standard.Directory ||
        (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return Moved::kNot;
    }
    const DWORD error = RenameOpenFile(
        file.Get(), folder != nullptr ? RenameInformationFor(FileName(path), folder, false)
                                      : RenameInformation(path, false));
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
        SetLastError(error);
        return Moved::kFailed;
    }
    // Another volume, or any other reason: the copy does it.
    if (error != ERROR_SUCCESS) return Moved::kNot;
    if (SetKernelObjectSecurity(file.Get(), DACL_SECURITY_INFORMATION, rights)) {
        file_ = std::move(file);
        path_ = path;
        return Moved::kMoved;
    }
    const DWORD notSet = GetLastError();
    // Back where it came from, to be copied; a file that cannot go back does not
    // stay with the rights it has.
    if (RenameOpenFile(file.Get(), RenameInformation(source, false)) == ERROR_SUCCESS)
        return Moved::kNot;
    file_ = std::move(file);
    path_ = path;
    Discard();
    SetLastError(notSet);
    return Moved::kFailed;
}

bool CopiedFile::Copy(const std::string& source, const std::string& path, HANDLE folder,
                      const SourceMove* move) {
    file_.Reset();
    if (move != nullptr) {
        switch (MoveSource(source, path, folder, *move)) {
            case Moved::kMoved:
                return true;
            case Moved::kFailed:
                return false;
            case Moved::kNot:
                break;
        }
    }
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
    UniqueFile to = CreateNewFile(path, folder);
    if (!to) return false;
    FILE_BASIC_INFO finished = {};
    finished.LastWriteTime = basic.LastWriteTime;
    finished.FileAttributes = basic.FileAttributes & kCopiedAttributes;
    if (finished.FileAttributes == 0) finished.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!CopyContents(from.Get(), to.Get(), buffer_) ||
        !SetFileInformationByHandle(to.Get(), FileBasicInfo, &finished, sizeof finished)) {
        Abandon(to, path, folder);
        return false;
    }
    file_ = std::move(to);
    path_ = path;
    return true;
}

bool CopiedFile::Write(const std::string& path, const ContentsWriter& contents, HANDLE folder) {
    file_.Reset();
    UniqueFile to = CreateNewFile(path, folder);
    if (!to) return false;
    if (!contents(to.Get())) {
        Abandon(to, path, folder);
        return false;
    }
    file_ = std::move(to);
    path_ = path;
    return true;
}

bool CopiedFile::RenameTo(const std::string& name, bool replace) {
    if (file_) {
        const DWORD error = RenameOpenFile(file_.Get(), RenameInformation(name, replace));
        if (error == ERROR_SUCCESS) {
            file_.Reset();
            path_.clear();  // the copy is no more: it is the file of that name now
            return true;
        }
        if (error != ERROR_INVALID_NAME && error != ERROR_CALL_NOT_IMPLEMENTED) {
            SetLastError(error);
            return false;
        }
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
