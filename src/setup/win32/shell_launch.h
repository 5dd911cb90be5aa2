// The two things setup hands to the system when it is done: opening a page of
// the maker's web site and starting the product. Neither is waited for and
// neither failure is reported to the user. Tests replace each in-process to see
// what would be opened or started, and which way.
#pragma once

#include <functional>
#include <string>

#include "setup/core/product_start.h"

namespace qs {

// Which way a page or the product is started.
enum class LaunchRoute {
    // Through the desktop's shell, as the signed-in user: setup runs elevated,
    // and the product, or the browser with the page, must not run with its
    // administrator's token.
    kAsUser,
    // By this process itself: setup is not elevated, or there is no shell to
    // ask.
    kDirectly,
};

// The way for this process: as the user when it runs elevated and the desktop
// has a shell window; directly otherwise.
LaunchRoute ChooseLaunchRoute();

// Opens the address with the shell's "open" verb, the window shown normally.
// True when the shell took it.
bool OpenAddress(const std::string& address);

// Starts the program without waiting for it. True when it started.
bool StartProgram(const ProgramStart& start);

// An empty handler restores the real effect. A handler gets the way that the
// real effect would take.
using AddressOpener = std::function<bool(const std::string& address, LaunchRoute route)>;
void SetAddressOpenerForTesting(AddressOpener opener);
using ProgramStarter = std::function<bool(const ProgramStart& start, LaunchRoute route)>;
void SetProgramStarterForTesting(ProgramStarter starter);

}  // namespace qs
