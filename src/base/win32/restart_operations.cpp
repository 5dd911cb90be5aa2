#include "base/win32/restart_operations.h"

#include <windows.h>

#include "base/core/pending_renames.h"
#include "base/core/wininit_section.h"
#include "base/win32/handles.h"

namespace qs {
namespace {

// Where MoveFileEx records the operations for the next restart.
constexpr wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingValue[] = L"PendingFileRenameOperations";

}  // namespace

bool AddWininitEntry(const std::string& profileFile, const std::optional<std::string>& entry) {
    if (!entry) return false;
    std::string section(kRenameSectionSize, '\0');
    DWORD length = GetPrivateProfileSectionA(
        "rename", section.data(), static_cast<DWORD>(section.size()), profileFile.c_str());
    section.resize(length);
    std::optional<std::string> block = AppendRenameEntry(section, *entry);
    if (!block) return false;
    return WritePrivateProfileSectionA("rename", block->data(), profileFile.c_str()) != FALSE;
}

bool DeleteAtRestart(const std::string& path) {
    if (MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
    return AddWininitEntry(kWininitFile, DeletionEntry(path));
}

void CancelDeletionAtRestart(const std::string& path) {
    const int length =
        MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(length > 0 ? length : 0), u'\0');
    if (length <= 0 ||
        MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                            reinterpret_cast<wchar_t*>(wide.data()), length) != length)
        return;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                      &opened) != ERROR_SUCCESS)
        return;
    UniqueKey key(opened);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.Get(), kPendingValue, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_MULTI_SZ || size == 0)
        return;
    std::u16string list(size / sizeof(char16_t), u'\0');
    if (RegQueryValueExW(key.Get(), kPendingValue, nullptr, &type,
                         reinterpret_cast<BYTE*>(list.data()), &size) != ERROR_SUCCESS)
        return;
    list.resize(size / sizeof(char16_t));
    std::optional<std::u16string> rest = WithoutDeletionsOf(list, wide);
    if (!rest) return;
    if (rest->empty()) {
        (void)RegDeleteValueW(key.Get(), kPendingValue);
        return;
    }
    (void)RegSetValueExW(key.Get(), kPendingValue, 0, REG_MULTI_SZ,
                         reinterpret_cast<const BYTE*>(rest->data()),
                         static_cast<DWORD>(rest->size() * sizeof(char16_t)));
}

void RenameAtRestart(const std::string& existing, const std::string& newName) {
    // Without MOVEFILE_REPLACE_EXISTING: the file at the new name is deleted by an
    // earlier request, never replaced by this one.
    if (MoveFileExA(existing.c_str(), newName.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT)) return;
    (void)AddWininitEntry(kWininitFile, RenameEntry(existing, newName));
}

}  // namespace qs
