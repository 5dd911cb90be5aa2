// The read-only questions setup asks of the system before it installs. None of
// them writes or shows anything; every failure gives an empty text.
#pragma once

#include <string>

#include "base/core/product_keys.h"

namespace qs {

// The folder of an earlier installation ("Path", else App Paths), without a
// trailing backslash; empty when none is registered.
std::string FindInstalledFolder();

// The system's Program Files folder ("ProgramFilesDir", else the drive of the
// Windows directory followed by "Program Files"), without a trailing backslash.
std::string GetDefaultProgramFilesFolder();

// The folder of the running program: the package folder that setup runs from.
std::string GetSourceFolder();

}  // namespace qs
