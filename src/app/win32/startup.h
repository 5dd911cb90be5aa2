#pragma once

#include "base/core/startup_args.h"

namespace qs {

class COXInstanceManager;

// The program's start: reads the silent switch and chooses the role, whose own
// flow (setup/, uninstall/) asks what needs asking, closes running copies and
// does the work. Returns when the program is to end normally, with its exit
// status.
int RunStartup(const Arguments& args, COXInstanceManager& instances);

}  // namespace qs
