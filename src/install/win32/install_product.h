#pragma once

namespace qs {

// Performs one installation as the setup context describes it: the upgrade
// clean-up, the install script, the uninstall log, shortcuts and registration.
// Returns 0 in every case.
int InstallProduct();

}  // namespace qs
