#include "wizard/win32/setup_wizard.h"

namespace qs {

bool RunSetupWizard() {
    // Not written yet: behaves as a wizard that the user cancelled.
    return false;
}

}  // namespace qs
