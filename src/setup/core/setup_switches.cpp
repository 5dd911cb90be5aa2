#include "setup/core/setup_switches.h"

#include "base/core/paths.h"
#include "base/core/text.h"

namespace qs {

SetupSwitches ReadSetupSwitches(const Arguments& args, const LeadBytes& leadBytes) {
    SetupSwitches switches;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-instdir" && i + 1 < args.size()) {
            // A folder that is not there yet is made by the installation, as the
            // default folder is: a fleet asking for D:\Apps\Quillshot gets it
            // rather than an installation elsewhere.
            switches.installFolder = std::string(WithoutTrailingSeparator(args[i + 1], leadBytes));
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
