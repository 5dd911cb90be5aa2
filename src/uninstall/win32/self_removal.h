// The hand-over between the uninstaller and its temporary copy. A running
// program cannot delete its own file, and the uninstaller lives in the folder
// that it removes: a copy of it in the temporary folder does the work. The
// uninstaller waits until the copy has removed everything but the uninstaller
// itself and takes the copy's exit status as its own, so that whoever started
// the uninstaller (Add/Remove Programs, a deployment tool) sees the product
// gone and the true status when it ends. The copy then waits for the
// uninstaller to end, on its process handle, and deletes it.
#pragma once

#include <string>

#include "base/core/startup_args.h"
#include "uninstall/core/removal_command.h"

namespace qs {

// Starts a copy of this program with "-delself", this program's path, the
// switches, the diagnostic log (which the copy writes on in) and the two
// handles of the hand-over, handed down to the copy alone; then waits until
// the copy reports. The copy runs from a folder of its own that is made fresh
// in the temporary folder, which only this user, SYSTEM and the Administrators
// can write to. Returns the copy's status; 1603 when the copy could not be
// started or ended without reporting (killed, or failed before it could).
int HandOverToRemovalCopy(RemovalSwitches switches);

// Run by the copy: its own file, and then the folder that the uninstaller made
// for it, are deleted at the next restart.
void DeleteRemovalCopyAtRestart();

// Run by the copy: tells the uninstaller its exit status, through the
// hand-over's pipe, which it then closes. Nothing without a hand-over.
void ReportStatusToUninstaller(const std::optional<HandOver>& handOver, int status);

// Run by the copy once it has reported: waits until the uninstaller has ended
// (on its process handle, ten minutes at most), then deletes its file, or has
// it deleted at the next restart when it cannot. True when the file is gone
// now.
bool DeleteUninstallerOnceEnded(const std::optional<HandOver>& handOver,
                                const std::string& uninstaller);

}  // namespace qs
