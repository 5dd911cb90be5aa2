// The setup role from the start: running copies of the product, then the
// installation.
#pragma once

#include "base/core/startup_args.h"

namespace qs {

class COXInstanceManager;

// Asks whether running copies of the product may be closed (strings 1 and 4;
// not when a "-s" or "/s" from argument 2 on says so, nor in a quiet run),
// closes them, and runs setup (RunSetup). A No ends setup with string 3,
// nothing done and exit status 1602. Returns the process's exit status.
int RunSetupRole(const Arguments& args, COXInstanceManager& instances);

}  // namespace qs
