#pragma once

#include "base/core/setup_context.h"

namespace qs {

// kernel32's IsWow64Process, or null where the system lacks it.
void* LookUpIsWow64Process();

// Whether the setup program runs as a 32-bit process on 64-bit Windows. The
// 64-bit build is the same program on a 64-bit system and answers yes.
bool IsWow64(const SetupContext& setup);

}  // namespace qs
