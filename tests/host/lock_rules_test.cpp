// What a run makes of what it finds under the global name of the installation
// lock, with a private lock held or none to be had. Wine has no private
// namespaces, and every process there is the same administrator, so the cases
// that differ (a standard user's mutex, a private lock held) are shown here.
#include "base/core/lock_rules.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(UseOfGlobalLock, NeverTakesANameThatCannotBeLockedForAFreeLock) {
    struct Case {
        bool privateLockHeld;
        GlobalLockName name;
        GlobalLockUse use;
    };
    const Case cases[] = {
        // The global mutex is the lock alone: whatever holds it is waited for,
        // and an object of another kind under its name is a lock held.
        {false, GlobalLockName::kSetups, GlobalLockUse::kWait},
        {false, GlobalLockName::kOthers, GlobalLockUse::kWait},
        {false, GlobalLockName::kUnusable, GlobalLockUse::kBusy},
        // With the private lock held, an earlier setup's mutex is still waited
        // for, but what a standard user put under the name blocks nothing.
        {true, GlobalLockName::kSetups, GlobalLockUse::kWait},
        {true, GlobalLockName::kOthers, GlobalLockUse::kPassOver},
        {true, GlobalLockName::kUnusable, GlobalLockUse::kPassOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.name) + (c.privateLockHeld ? 10 : 0));
        EXPECT_EQ(UseOfGlobalLock(c.privateLockHeld, c.name), c.use);
    }
}

}  // namespace
}  // namespace qs
