#include "base/win32/restart_operations.h"

#include <windows.h>

#include "base/core/wininit_section.h"

namespace qs {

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

void RenameAtRestart(const std::string& existing, const std::string& newName) {
    // Without MOVEFILE_REPLACE_EXISTING: the file at the new name is deleted by an
    // earlier request, never replaced by this one.
    if (MoveFileExA(existing.c_str(), newName.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT)) return;
    (void)AddWininitEntry(kWininitFile, RenameEntry(existing, newName));
}

}  // namespace qs
