#include "uninstall/win32/restart_operations.h"

namespace qs {

bool DeleteAtRestart(const std::string& path) {
    // Not written yet: nothing is scheduled.
    (void)path;
    return false;
}

void RenameAtRestart(const std::string& existing, const std::string& newName) {
    // Not written yet: nothing is scheduled.
    (void)existing;
    (void)newName;
}

}  // namespace qs
