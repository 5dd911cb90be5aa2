#include "uninstall/win32/uninstall_driver.h"

namespace qs {

void RunUninstall(const std::string& installFolder) {
    // Not written yet: nothing is removed.
    (void)installFolder;
}

}  // namespace qs
