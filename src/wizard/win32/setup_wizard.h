#pragma once

namespace qs {

// Runs the setup wizard as a modal dialog, the application's main window while
// it runs. True when the user finished it after the installation (OK), false
// when setup was cancelled.
bool RunSetupWizard();

}  // namespace qs
