// One installation or removal at a time, against another process that holds
// the lock (a helper owning the named mutex), held it and died, or squats its
// name with an event so that no mutex can be made under it. Each wait that a
// test ends is ended from the lock's own announcement that it waits, never
// from a clock; a wait that must run out is made short through the test seam.
#include "base/win32/installation_lock.h"

#include <gtest/gtest.h>

#include "base/core/exit_status.h"
#include "base/win32/effects.h"
#include "base/win32/setup_globals.h"
#include "diagnostics/core/run_report.h"
#include "diagnostics/win32/run_log.h"
#include "instances/win32/instance_manager.h"
#include "setup/win32/setup_role.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

// What a taking of the lock did besides: whether a person was told, and how
// the wait was announced.
struct Seen {
    int told = 0;
    int waits = 0;
    bool squatted = false;
    DWORD limitMs = 0;
};

LockTaking TakeSeeing(InstallationLock& lock, bool silent, Seen& seen,
                      const std::function<void()>& onWait = {}) {
    return TakeInstallationLock(
        lock, silent, [&seen] { ++seen.told; },
        [&seen, &onWait](bool squatted, DWORD limitMs) {
            ++seen.waits;
            seen.squatted = squatted;
            seen.limitMs = limitMs;
            if (onWait) onWait();
        });
}

TEST(InstallationLock, WaitsForTheHolderOrTellsThatOneIsAtWork) {
    ChildProcess holder = StartHelper({"--own", kInstallationLockName});
    ASSERT_TRUE(holder.Started());
    {
        InstallationLock lock;
        Seen seen;
        EXPECT_FALSE(TakeSeeing(lock, false, seen).held) << "held by another process";
        EXPECT_EQ(seen.told, 1) << "a person is told at once";
        EXPECT_EQ(seen.waits, 0);
    }
    // Silent, it waits: the holder ends (killed, so the lock is abandoned) once
    // the wait is announced, and the lock is taken over.
    InstallationLock lock;
    Seen seen;
    const LockTaking taking = TakeSeeing(lock, true, seen, [&holder] { holder.Kill(); });
    EXPECT_TRUE(taking.held);
    EXPECT_TRUE(taking.waited);
    EXPECT_EQ(seen.waits, 1);
    EXPECT_FALSE(seen.squatted);
    EXPECT_EQ(seen.limitMs, kSilentLockWaitMs);
    EXPECT_EQ(seen.told, 0);
}

TEST(InstallationLock, ANameThatHoldsNoMutexIsALockHeldUntilItGoes) {
    ChildProcess squatter = StartHelper({"--event", kInstallationLockName});
    ASSERT_TRUE(squatter.Started());
    {
        InstallationLock lock;
        Seen seen;
        EXPECT_FALSE(TakeSeeing(lock, false, seen).held);
        EXPECT_EQ(seen.told, 1) << "a person is told that another installation is at work";
    }
    {
        const EffectsForTesting effects{{.silentLockWaitMs = 300}};
        InstallationLock lock;
        Seen seen;
        const LockTaking taking = TakeSeeing(lock, true, seen);
        EXPECT_FALSE(taking.held) << "the whole wait, and still no lock";
        EXPECT_TRUE(taking.waited);
        EXPECT_GE(taking.waitedMs, 300u);
        EXPECT_TRUE(seen.squatted);
        EXPECT_EQ(seen.limitMs, 300u);
        EXPECT_EQ(seen.told, 0);
    }
    // The squatter ends while a silent run waits: the lock is made and taken.
    InstallationLock lock;
    Seen seen;
    EXPECT_TRUE(TakeSeeing(lock, true, seen, [&squatter] { squatter.Kill(); }).held);
    EXPECT_EQ(seen.waits, 1);
}

TEST(InstallationLock, SilentSetupEndsWith1618WhenTheWaitRunsOutAndItsLogSaysSo) {
    ChildProcess holder = StartHelper({"--own", kInstallationLockName});
    ASSERT_TRUE(holder.Started());
    ScratchFolder scratch;
    const std::string logFile = scratch / "setup.log";
    const EffectsForTesting effects{{.silentLockWaitMs = 300}};
    const SetupContext saved = g_setup;
    g_setup.silent = true;
    ASSERT_TRUE(StartRunLog(logFile, "setup", Attendance::kSilent));
    {
        COXInstanceManager instances;
        EXPECT_EQ(RunSetupRole({"setup.exe", "-s"}, instances), kExitInstallationRunning);
    }
    TheDiagnosticLog().Close();
    g_setup = saved;
    const std::string log = ReadFile(logFile);
    EXPECT_NE(log.find("\r\n" + LockWaitLine(false, 300) + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": another installation or removal is still at work, so this run ends\r\n"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace qs::test
