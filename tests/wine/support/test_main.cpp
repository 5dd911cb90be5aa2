// The entry of every Wine test program.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/win32/setup_globals.h"

namespace qs {
SetupContext g_setup;  // each test program has its own setup context
}

int main(int argc, char** argv) {
    // A crashing program under test must not wait for a person to dismiss it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
