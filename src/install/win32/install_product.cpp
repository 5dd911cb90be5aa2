#include "install/win32/install_product.h"

namespace qs {

int InstallProduct() {
    // Not written yet: nothing is installed.
    return 0;
}

}  // namespace qs
