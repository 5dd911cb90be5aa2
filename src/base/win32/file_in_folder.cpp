#include "base/win32/file_in_folder.h"

#include <winternl.h>

#include <string>

#include "base/win32/code_pages.h"
#include "base/win32/ntdll_function.h"

namespace qs {
namespace {

using CreateFileFunction = LONG NTAPI(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, IO_STATUS_BLOCK*,
                                      LARGE_INTEGER*, ULONG, ULONG, ULONG, ULONG, void*, ULONG);
// FILE_OPEN and FILE_CREATE; FILE_SYNCHRONOUS_IO_NONALERT |
// FILE_NON_DIRECTORY_FILE, and FILE_OPEN_REPARSE_POINT; OBJ_CASE_INSENSITIVE.
constexpr ULONG kOpenExisting = 1;
constexpr ULONG kCreateNew = 2;
constexpr ULONG kSynchronousFile = 0x20 | 0x40;
constexpr ULONG kOpenReparsePoint = 0x00200000;
constexpr ULONG kCaseInsensitive = 0x40;

}  // namespace

UniqueFile OpenFileIn(HANDLE folder, std::string_view name, FileInFolder how) {
    return OpenFileIn(folder, std::wstring_view(Widen(name)), how);
}

UniqueFile OpenFileIn(HANDLE folder, std::wstring_view name, FileInFolder how) {
    static const auto create = NtdllFunction<CreateFileFunction>("NtCreateFile");
    static const auto statusToError = NtdllFunction<ULONG NTAPI(LONG)>("RtlNtStatusToDosError");
    if (create == nullptr || statusToError == nullptr) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return {};
    }
    std::wstring wide(name);
    UNICODE_STRING text = {static_cast<USHORT>(wide.size() * sizeof(wchar_t)),
                           static_cast<USHORT>(wide.size() * sizeof(wchar_t)), wide.data()};
    OBJECT_ATTRIBUTES attributes = {};
    attributes.Length = sizeof attributes;
    attributes.RootDirectory = folder;
    attributes.ObjectName = &text;
    attributes.Attributes = kCaseInsensitive;
    IO_STATUS_BLOCK status = {};
    HANDLE file = nullptr;
    ACCESS_MASK access = 0;
    ULONG share = 0;
    ULONG disposition = kOpenExisting;
    ULONG options = kSynchronousFile;
    switch (how) {
        case FileInFolder::kCreateNew:
            access = GENERIC_WRITE | DELETE | SYNCHRONIZE;
            disposition = kCreateNew;
            break;
        case FileInFolder::kCreateReadable:
            access = GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
            share = FILE_SHARE_READ;
            disposition = kCreateNew;
            break;
        case FileInFolder::kOpenToWrite:
            access = GENERIC_WRITE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
            share = FILE_SHARE_READ;
            options |= kOpenReparsePoint;
            break;
        case FileInFolder::kOpenToDelete:
            access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
            options |= kOpenReparsePoint;
            break;
        case FileInFolder::kOpenToRun:
            access = GENERIC_READ | SYNCHRONIZE;
            share = FILE_SHARE_READ;
            options |= kOpenReparsePoint;
            break;
    }
    const LONG result = create(&file, access, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL,
                               share, disposition, options, nullptr, 0);
    if (result < 0) {
        SetLastError(statusToError(result));
        return {};
    }
    return UniqueFile(file);
}

bool DeleteFileIn(HANDLE folder, std::string_view name) {
    UniqueFile file = OpenFileIn(folder, name, FileInFolder::kOpenToDelete);
    if (!file) return false;
    FILE_DISPOSITION_INFO dispose = {TRUE};
    if (SetFileInformationByHandle(file.Get(), FileDispositionInfo, &dispose, sizeof dispose))
        return true;
    // Read-only: made plain first, unless those are other names' attributes too.
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.Get(), &info) || info.nNumberOfLinks != 1) return false;
    FILE_BASIC_INFO plain = {};
    plain.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    // Times left at zero in the structure mean no change, so only the attributes are written.
    return SetFileInformationByHandle(file.Get(), FileBasicInfo, &plain, sizeof plain) &&
           SetFileInformationByHandle(file.Get(), FileDispositionInfo, &dispose, sizeof dispose);
}

}  // namespace qs
