/*
 * Maps an exit status to a fixed phrase for the log through a single switch, with no state and no
 * allocation.
 */
#include "base/core/exit_status.h"

namespace qs {

// The views point at string literals, so they stay valid for the whole run.
std::string_view ExitStatusMeaning(int status) {
    switch (status) {
        case kExitSuccess:
            return "done";
        case kExitDamagedPackage:
            return "the package is damaged";
        case kExitNotUnpacked:
            return "the single file could not unpack its package or start setup";
        case kExitUserCancelled:
            return "cancelled by the user before anything changed";
        case kExitIncomplete:
            return "incomplete: something could not be done (see above)";
        case 1618:  // ERROR_INSTALL_ALREADY_RUNNING
            return "another installation or removal is in progress";
        case kExitLogFailure:
            return "the log file cannot be written; nothing was changed";
        case kExitRestartRequired:
            return "done; a restart of Windows completes it";
        default:
            // An empty view, not a placeholder text: a status of 5, say, ends here, and the caller
            // can test for it with empty().
            return {};
    }
}

}  // namespace qs
