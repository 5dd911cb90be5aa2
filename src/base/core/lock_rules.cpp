#include "base/core/lock_rules.h"

namespace qs {

GlobalLockUse UseOfGlobalLock(bool privateLockHeld, GlobalLockName name) {
    switch (name) {
        case GlobalLockName::kSetups:
            return GlobalLockUse::kWait;
        case GlobalLockName::kOthers:
            // Without the private lock nothing tells a setup that runs as
            // someone else apart from a squatter: it counts as the lock.
            return privateLockHeld ? GlobalLockUse::kPassOver : GlobalLockUse::kWait;
        case GlobalLockName::kUnusable:
            // A lock that cannot be taken is never taken for a free one.
            return privateLockHeld ? GlobalLockUse::kPassOver : GlobalLockUse::kBusy;
    }
    return GlobalLockUse::kBusy;
}

}  // namespace qs
