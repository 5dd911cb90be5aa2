#include "base/win32/private_folder.h"

#include <cstdint>
#include <optional>

#include "base/core/private_folder_rules.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/file_attributes.h"
#include "base/win32/file_entry.h"
#include "base/win32/folder_security.h"
#include "base/win32/module_path.h"
#include "base/win32/process_token.h"
#include "base/win32/restart_operations.h"
#include "base/win32/system_library.h"

namespace qs {
namespace {

// How many names the stub's folder tries before giving up: a name that is
// taken already may have been prepared by someone else.
constexpr int kFolderNameAttempts = 256;
// BCRYPT_USE_SYSTEM_PREFERRED_RNG: the system's generator, no algorithm
// handle needed (Windows Vista on).
constexpr ULONG kSystemPreferredRandom = 0x00000002;

// 64 bits from the system's random generator, which nobody can foresee:
// bcrypt.dll from the system folder, by its full path (it is no known DLL, and
// one beside the program must not be loaded).
std::optional<uint64_t> SystemRandom() {
    using GenRandom = LONG WINAPI(void*, unsigned char*, ULONG, ULONG);
    static const HMODULE bcrypt = LoadSystemLibrary("bcrypt.dll");
    static GenRandom* const generate =
        bcrypt == nullptr ? nullptr
                          : reinterpret_cast<GenRandom*>(
                                reinterpret_cast<void*>(GetProcAddress(bcrypt, "BCryptGenRandom")));
    uint64_t value = 0;
    if (generate == nullptr || generate(nullptr, reinterpret_cast<unsigned char*>(&value),
                                        sizeof value, kSystemPreferredRandom) < 0) {
        return std::nullopt;
    }
    return value;
}

// The folder of that name, made a moment ago, opened as itself and held: not
// shared for deletion, so that nobody renames or removes it while it is held.
UniqueFile HoldNewFolder(const std::string& path) {
    OpenedEntry entry(path,
                      FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_READ_ATTRIBUTES | READ_CONTROL,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_BACKUP_SEMANTICS);
    BY_HANDLE_FILE_INFORMATION info;
    if (!entry || !GetFileInformationByHandle(entry.Get(), &info) ||
        !IsPlainFolder(info.dwFileAttributes) || entry.Followed() ||
        !IsSetupsOwnFolder(entry.Get())) {
        return {};
    }
    return entry.Release();
}

}  // namespace

bool PrivateFolder::Make(std::string_view prefix, bool deleteAtRestart) {
    const std::string temporary = GetTemporaryFolder();
    if (temporary.empty()) return false;
    FolderSecurity security(PrivateFolderRightsFor(ProcessIsElevated()));
    if (!security.Attributes()) return false;
    for (int attempt = 0; attempt < kPrivateFolderNameAttempts; ++attempt) {
        const std::optional<uint64_t> random = SystemRandom();
        if (!random) return false;
        path_ = temporary + PrivateFolderName(prefix, *random);
        if (!FitsPathBuffer(File())) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            break;
        }
        // Queued before anything is made, file first: the restart carries
        // requests out in their order, and the folder can go only once empty.
        if (deleteAtRestart) {
            (void)DeleteAtRestart(File());
            (void)DeleteAtRestart(path_);
        }
        // Made here, or not used at all: one that exists is someone else's.
        if (CreateDirectoryA(path_.c_str(), security.Attributes())) {
            folder_ = HoldNewFolder(path_);
            if (folder_) return true;
            if (deleteAtRestart) CancelDeletionAtRestart(path_);
            SetLastError(ERROR_ACCESS_DENIED);
            break;
        }
        const DWORD error = GetLastError();
        // Someone else's under this name is not to be deleted at the restart.
        if (deleteAtRestart) CancelDeletionAtRestart(path_);
        SetLastError(error);
        if (error != ERROR_ALREADY_EXISTS) break;
    }
    path_.clear();
    return false;
}

std::string PrivateFolder::FileName() const {
    const size_t separator = path_.find_last_of('\\');
    return separator == std::string::npos ? path_ : path_.substr(separator + 1);
}

std::string PrivateFolder::File() const {
    return path_ + "\\" + FileName();
}

std::string NewPrivateFolder(std::string_view prefix) {
    const std::string temporary = GetTemporaryFolder();
    if (temporary.empty()) return {};
    // Everything to this user, SYSTEM and the Administrators, and nothing to
    // anyone else; inherited by what is made inside it.
    FolderSecurity security(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    if (!security.Attributes()) return {};
    const std::string namePrefix(prefix);
    // The system's temporary naming makes the name from a number without making
    // a file when the number is given; it starts where this process's ID and the
    // clock point, so that two programs seldom try the same names.
    UINT number = (GetCurrentProcessId() ^ GetTickCount()) & 0xFFFF;
    for (int attempt = 0; attempt < kFolderNameAttempts;
         ++attempt, number = (number + 1) & 0xFFFF) {
        if (number == 0) number = 1;  // 0 would make a file
        const std::string path = TemporaryFileName(temporary, namePrefix, number);
        if (path.empty()) return {};
        // Made here, or not used at all: one that exists is someone else's.
        if (CreateDirectoryA(path.c_str(), security.Attributes())) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

}  // namespace qs
