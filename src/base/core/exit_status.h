// The exit statuses of the program. Deployment tools (Configuration Manager, Intune,
// login scripts) read them to tell whether an installation worked.
#pragma once

#include "base/core/failure_record.h"

namespace qs {

// Installed, or handed over to the removal; or nothing was done because the
// user said so (a refused version question, a cancelled wizard, running copies
// not to be closed, a removal declined).
constexpr int kExitSuccess = 0;
// The package is damaged: no install script, a product without version, or a
// script that installs no product or no uninstaller.
constexpr int kExitDamagedPackage = 1;
// Installed incompletely: something could not be placed. Windows Installer's
// ERROR_INSTALL_FAILURE ("Fatal error during installation."), which deployment
// tools already count as a failed installation.
constexpr int kExitIncomplete = 1603;

inline int ExitStatusAfterInstallation(const FailureRecord& failures) {
    return failures.Empty() ? kExitSuccess : kExitIncomplete;
}

}  // namespace qs
