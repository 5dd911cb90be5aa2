// One installation or removal at a time, against another process that holds
// the lock (a helper owning the named mutex) or held it and died.
#include "base/win32/installation_lock.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/wine_test.h"

namespace qs::test {
namespace {

TEST(InstallationLock, WaitsForTheHolderOrTellsThatOneIsAtWork) {
    ChildProcess holder = StartHelper({"--own", kInstallationLockName});
    ASSERT_TRUE(holder.Started());
    {
        InstallationLock lock;
        EXPECT_FALSE(lock.Take(100)) << "held by another process";
        int told = 0;
        EXPECT_FALSE(TakeInstallationLock(lock, false, [&told] { ++told; }));
        EXPECT_EQ(told, 1) << "a person is told at once";
    }
    // Silent, it waits: the holder ends (killed, so the lock is abandoned) a
    // moment after the wait began, and the lock is taken over.
    std::thread killer([&holder] {
        std::this_thread::sleep_for(300ms);
        holder.Kill();
    });
    InstallationLock lock;
    int told = 0;
    EXPECT_TRUE(TakeInstallationLock(lock, true, [&told] { ++told; }));
    killer.join();
    EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace qs::test
