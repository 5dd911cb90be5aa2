// The two roles of the removal: the installed uninstaller, which asks, hands
// over and waits, and its temporary copy, which removes the installation.
#pragma once

#include <optional>
#include <string>

#include "base/core/startup_args.h"

namespace qs {

class COXInstanceManager;

// The uninstaller: asks whether to remove the product (string 6, not when
// silent), closes its running copies without asking, hands over to a temporary
// copy of itself and waits until the copy has removed the installation.
// Returns the copy's exit status; 1602 when the removal was declined, 1603 when
// the copy could not be started or did not report.
int RunUninstallerRole(COXInstanceManager& instances);

// The temporary copy, started with "-delself" and the uninstaller's path (and
// the hand-over's handles, when the uninstaller started it): removes the
// installation in the uninstaller's folder but the uninstaller itself
// (RunUninstall), Add/Remove Programs' entry last. A removal that is done has
// the uninstaller and the installation folder queued for the restart, ends the
// log and reports its status to the uninstaller; then, once the uninstaller
// has ended, deletes it and the folder, and says so (string 20, not when
// silent). One that is not done keeps the uninstaller, as the entry that
// starts it, so that the removal can be run again. Returns the status: 0
// removed, 3010 something goes at the restart, 1603 something it was to remove
// is left.
int RunRemovalCopyRole(const Arguments& args, const std::optional<HandOver>& handOver);

// The copy's report when it cannot do its work at all (its log cannot be
// written): the uninstaller returns this status.
void ReportToUninstaller(const HandOver& handOver, int status);

}  // namespace qs
