#pragma once

#include "base/core/startup_args.h"

namespace qs {

class COXInstanceManager;

// The program's start: reads the silent and quiet switches (and whether anyone
// can see the program's windows), chooses the role, opens the diagnostic log
// that "-log" names (1622 when it cannot), and runs the role, whose own flow
// (setup/, uninstall/) asks what needs asking, closes running copies and does
// the work. Returns when the program is to end normally, with its exit status,
// which the log ends with.
int RunStartup(const Arguments& args, COXInstanceManager& instances);

}  // namespace qs
