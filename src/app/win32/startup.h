#pragma once

#include "base/core/startup_args.h"

namespace qs {

class COXInstanceManager;

// The program's start: reads the start-up switches, chooses the role, asks what
// needs asking, closes running copies and hands over. Returns when the program
// is to end normally, with its exit status.
int RunStartup(const Arguments& args, COXInstanceManager& instances);

}  // namespace qs
