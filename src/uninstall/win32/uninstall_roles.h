// The two roles of the removal: the installed uninstaller, which asks and
// hands over, and its temporary copy, which removes the installation.
#pragma once

#include <string>

namespace qs {

class COXInstanceManager;

// The uninstaller: asks whether to remove the product (string 6, not when
// silent), closes its running copies without asking, and hands over to a
// temporary copy of itself (StartRemovalCopy), which ends this process.
// Returns the exit status when it does not hand over: the removal was declined,
// or the copy could not be started.
int RunUninstallerRole(COXInstanceManager& instances);

// The temporary copy, started with "-delself" and the uninstaller's path: gives
// the uninstaller time to end, has its own file deleted at the next restart,
// takes the installation lock (base/win32/installation_lock.h; when another
// installation or removal is at work it says so, or waits when silent, and
// may end with 1618), deletes the uninstaller, removes the installation in the
// uninstaller's folder (RunUninstall) and says so (string 20, not when
// silent). Ends the process.
[[noreturn]] void RunRemovalCopyRole(const std::string& uninstaller);

}  // namespace qs
