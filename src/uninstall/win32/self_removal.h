#pragma once

namespace qs {

// Starts a copy of this program with "-delself" and this program's path, then
// ends this process. The copy runs from a folder of its own that is made fresh
// in the temporary folder, which only this user, SYSTEM and the Administrators
// can write to. Returns only when the copy could not be started.
void StartRemovalCopy();

// Run by the copy: its own file, and then the folder that the uninstaller made
// for it, are deleted at the next restart.
void DeleteRemovalCopyAtRestart();

}  // namespace qs
