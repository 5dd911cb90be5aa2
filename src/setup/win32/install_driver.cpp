#include "setup/win32/install_driver.h"

namespace qs {

void RunSetup(const Arguments& args) {
    // Not written yet: setup ends here without installing anything.
    (void)args;
}

}  // namespace qs
