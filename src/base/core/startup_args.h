// The start-up switches and the choice of role. Arguments are the process's
// argument vector: argument 0 is the program's path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qs {

using Arguments = std::vector<std::string>;

enum class Role {
    Setup,          // installs from the folder the program was started from
    Uninstall,      // the installed uninstaller: asks, then hands over to a temporary copy
    TemporaryCopy,  // "-delself <uninstaller>": removes the installation
};

// "-s" (any case) anywhere from argument 1 on.
bool HasSilentSwitch(const Arguments& args);

// Argument 1 is exactly "-delself" and an argument 2 (the uninstaller) follows.
bool IsTemporaryCopy(const Arguments& args);

// ownPath is the program's own full path as the system reports it.
Role ChooseRole(const Arguments& args, std::string_view ownPath);

// In the setup role, running copies are closed without asking when "-s" or "/s"
// (any case) stands anywhere from argument 2 on. Argument 1 does not count.
bool ClosesCopiesWithoutAsking(const Arguments& args);

}  // namespace qs
