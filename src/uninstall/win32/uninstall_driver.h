#pragma once

#include <string>

#include "uninstall/win32/log_replay.h"

namespace qs {

// Removes the installation in installFolder, which ends with a backslash. The
// observer hears what became of each step. With a spared file (the running
// uninstaller), the installation folder stays, since it still holds that file.
// The Add/Remove Programs entry goes last, and only when nothing was left
// (RemoveUninstallEntry).
void RunUninstall(const std::string& installFolder, const RemovalOptions& options = {});

// Removes the installation folder (ending with a backslash) when it is empty.
// When files of it wait for the restart (`atRestart`), a folder that cannot go
// now goes then, if it is empty by then.
void RemoveInstallationFolder(const std::string& installFolder, const RemovalOptions& options,
                              bool atRestart = false);

// The product's shortcuts in the shell folders of all users and of every user
// whose hive is loaded, whether or not a log lists them: the startup and
// desktop shortcuts named `product` + ".lnk", and the program group `product`
// with every file in it. Nothing without a name. RunUninstall ends with it. The
// observer hears of what was there.
void SweepProductShortcuts(const std::string& product, const RemovalObserver& observer = {});

}  // namespace qs
