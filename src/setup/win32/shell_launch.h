// The two things setup hands to the system when it is done: opening a page of
// the maker's web site and starting the product. Neither is waited for and
// neither failure is reported to the user. Tests replace each in-process to see
// what would be opened or started.
#pragma once

#include <functional>
#include <string>

#include "setup/core/product_start.h"

namespace qs {

// Opens the address with the shell's "open" verb, the window shown normally.
// True when the shell took it.
bool OpenAddress(const std::string& address);

// Starts the program without waiting for it. True when it started.
bool StartProgram(const ProgramStart& start);

// An empty handler restores the real effect.
using AddressOpener = std::function<bool(const std::string& address)>;
void SetAddressOpenerForTesting(AddressOpener opener);
using ProgramStarter = std::function<bool(const ProgramStart& start)>;
void SetProgramStarterForTesting(ProgramStarter starter);

}  // namespace qs
