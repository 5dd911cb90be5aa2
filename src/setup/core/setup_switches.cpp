#include "setup/core/setup_switches.h"

#include "base/core/text.h"

namespace qs {

SetupSwitches ReadSetupSwitches(const Arguments& args, const ExistsFunction& exists) {
    SetupSwitches switches;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-instdir" && i + 1 < args.size()) {
            std::string folder = args[i + 1];
            if (!exists(folder)) {
                folder.clear();
            } else if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
                folder.pop_back();
            }
            switches.installFolder = folder;
        } else if (EqualsIgnoreCase(arg, "-runafter")) {
            switches.runAfter = true;
        } else if (EqualsIgnoreCase(arg, "-allusers")) {
            switches.allUsers = true;
        } else if (EqualsIgnoreCase(arg, "-autostart")) {
            switches.autoStart = true;
        } else if (EqualsIgnoreCase(arg, "-nodeskico")) {
            switches.noDesktopIcon = true;
        }
    }
    return switches;
}

}  // namespace qs
