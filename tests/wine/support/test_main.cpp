// The entry of every Wine test program.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/win32/setup_globals.h"
#include "support/wine_test.h"

namespace qs {
SetupContext g_setup;  // each test program has its own setup context
}

namespace {

// Every test ends the processes it started, passed or failed: one that is left
// running would hold what the next test needs.
class ProcessesEndWithTheirTest : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { qs::test::EndProcessesOfTheTest(); }
};

}  // namespace

int main(int argc, char** argv) {
    // A crashing program under test must not wait for a person to dismiss it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ProcessesEndWithTheirTest);
    return RUN_ALL_TESTS();
}
