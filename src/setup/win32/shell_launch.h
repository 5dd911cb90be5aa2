// The two things setup hands to the system when it is done: opening a page of
// the maker's web site and starting the product. Neither is waited for and
// neither failure is reported to the user. Tests replace each in-process to see
// what would be opened or started, and which way (base/win32/effects.h).
#pragma once

#include <string>

#include "base/core/program_start.h"

namespace qs {

// The way for this process: as the user when it runs elevated and the desktop
// has a shell window; directly otherwise.
LaunchRoute ChooseLaunchRoute();

// Opens the address with the shell's "open" verb, the window shown normally.
// True when the shell took it.
bool OpenAddress(const std::string& address);

// Starts the program without waiting for it. True when it started.
bool StartProgram(const ProgramStart& start);

}  // namespace qs
