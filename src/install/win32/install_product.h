#pragma once

namespace qs {

// Performs one installation as the setup context describes it: the upgrade
// clean-up, the install script, the uninstall log, shortcuts and registration.
// Nothing stops at a failure: every step runs, and what could not be done is
// noted in the context's failures. An installation that the uninstaller could
// not remove (no uninstaller or no whole log in its folder) gets no entry in
// Add/Remove Programs. Returns the number of failures: 0 when everything is in
// place (or waits for the restart).
int InstallProduct();

}  // namespace qs
