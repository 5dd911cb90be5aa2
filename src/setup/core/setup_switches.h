// The install driver's own switches on the command line.
#pragma once

#include <string>

#include "base/core/lead_bytes.h"
#include "base/core/startup_args.h"

namespace qs {

struct SetupSwitches {
    // The folder named by the last "-instdir", without one trailing "\" or "/",
    // whether or not it exists (the installation makes it); empty when there is
    // none.
    std::string installFolder;
    bool runAfter = false;       // "-runafter"
    bool allUsers = false;       // "-allusers"
    bool autoStart = false;      // "-autostart"
    bool noDesktopIcon = false;  // "-nodeskico"
};

// Reads arguments 1 to the last, each once in its turn. "-instdir" is compared
// exactly and takes the argument after it as the folder, but does not consume
// it: that argument is looked at as a switch in its own turn (and normally
// matches nothing). "-instdir" as the last argument is ignored. Every later
// "-instdir" replaces the folder. The other switches are compared ignoring
// case; anything else is ignored.
SetupSwitches ReadSetupSwitches(const Arguments& args, const LeadBytes& leadBytes);

}  // namespace qs
