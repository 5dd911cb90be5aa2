// The hand-over between the uninstaller and its temporary copy. A running
// program cannot delete its own file, and the uninstaller lives in the folder
// that it removes: a copy of it in the temporary folder does the work. The
// uninstaller waits until the copy has removed everything but the uninstaller
// itself and takes the copy's exit status as its own, so that whoever started
// the uninstaller (Add/Remove Programs, a deployment tool) sees the product
// gone and the true status when it ends. The copy then waits for the
// uninstaller to end, on its process handle, and deletes it; what it may not
// live to delete (killed with the job a deployment agent ran the uninstaller
// in) it has queued for the restart before it reported.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/core/startup_args.h"
#include "uninstall/core/removal_command.h"

namespace qs {

// Starts a copy of this program with "-delself", this program's path, the
// switches and the handles of the hand-over (this process, the pipe the copy
// reports on, and the diagnostic log, which the copy writes on in), handed
// down to the copy alone; then waits until the copy reports. The copy is
// written into a folder made fresh in the temporary folder (base/win32/
// private_folder.h), through the handle it was made with, and held so that
// nobody can change it; it is started suspended and goes on only when the
// process runs that very file. Both are queued for deletion at the next
// restart before they are made. This process leaves the installation folder
// (its current folder goes to the system folder) first. Returns the copy's
// status; 1603 when the copy could not be made, written or started, or ended
// without reporting (killed, or failed before it could).
int HandOverToRemovalCopy(RemovalSwitches switches);

// A handle of the hand-over, by its number, as a handle of the copy's.
HANDLE HandedDown(uint64_t value);

// Run by a copy started by hand, which no uninstaller queued: its own file,
// and then the folder that an uninstaller made for it, are deleted at the next
// restart.
void DeleteRemovalCopyAtRestart();

// Run by the copy before it reports a removal that is done: the uninstaller,
// then the installation folder, which the copy removes only once the
// uninstaller has ended, are deleted at the next restart should the copy not
// get that far. The status it reports then covers them. False when that
// cannot be asked for.
bool QueueUninstallerForRestart(const std::string& uninstaller, const std::string& installFolder);

// Run by the copy: tells the uninstaller its exit status, through the
// hand-over's pipe, which it then closes. Nothing without a hand-over.
void ReportStatusToUninstaller(const std::optional<HandOver>& handOver, int status);

// Run by the copy once it has reported a removal that is done: waits until the
// uninstaller has ended (on its process handle, ten minutes at most), deletes
// its file and removes the installation folder, trying again for a while when
// a program still holds the folder (as its current folder: whoever started
// the uninstaller from inside it ends a moment after it). What is gone now is
// taken off the restart's queue again; what is not waits there.
void FinishRemoval(const std::optional<HandOver>& handOver, const std::string& uninstaller,
                   const std::string& installFolder);

}  // namespace qs
