// The staging folder: setup's own folder inside the installation folder, where
// the new file for an existing one is copied whole before it is renamed over
// that file. The copy needs a name that is not there yet, and the file system
// looks a new name up in the folder that is to hold it (under Wine by reading
// the whole folder); in a folder of its own that look-up is the same for a
// product of twenty files and one of twenty thousand. The rename over an
// existing name needs no such look-up.
//
// Setup makes the folder for one installation and removes it at the end; one
// that a setup which ended in the middle left is emptied when the next setup
// takes it over, and removed by that setup or by the uninstaller. Setup and the
// uninstaller run with administrator rights: a link under the folder's name is
// neither used nor entered.
#pragma once

#include <string>

namespace qs {

// The staging folder of an installation folder.
std::string StagingFolderOf(const std::string& installFolder);

// Makes the staging folder, or takes over one that is there, emptied of its
// files. False when it cannot be used: it cannot be made, or a file or a link
// has its name.
[[nodiscard]] bool MakeStagingFolder(const std::string& stagingFolder);

// Removes the staging folder with the files in it, when it is there. A link
// under its name is left as it is, and nothing behind it is touched.
void RemoveStagingFolder(const std::string& stagingFolder);

}  // namespace qs
