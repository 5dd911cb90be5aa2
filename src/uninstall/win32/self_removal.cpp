#include "uninstall/win32/self_removal.h"

namespace qs {

void StartRemovalCopy() {
    // Not written yet: returns as if the copy could not be started.
}

}  // namespace qs
