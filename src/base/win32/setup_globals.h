#pragma once

#include "base/core/setup_context.h"

namespace qs {

// The process's one setup context. The program defines it among its
// process-wide objects; each test program defines its own.
extern SetupContext g_setup;

}  // namespace qs
