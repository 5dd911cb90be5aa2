// The install script interpreter: executes the script (QshUnInst.log in the
// source folder) line by line, copying the product's files and making its
// folders inside the install folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "install/win32/file_placement.h"

namespace qs {

// Executes the script at the path, placing files from the placer's source
// folder into its installation folder. A script that cannot be opened does
// nothing; every failed copy is noted in the placer's failures and passed
// over.
void RunInstallScript(const std::string& scriptPath, FilePlacer& placer);

// The bytes that the script places from the source folder: every file that
// its copy lines match there, once for each line that places it, as they are
// now. The installation places the same files, so that a bar of its progress
// reaches its end; a file that the system provides, or that a line on this
// Windows skips (`wow64`: the 64-bit Windows lines), counts nothing. It only
// reads the package and asks the system folder, so it may run beside the
// installation, on a thread of its own.
uint64_t BytesTheScriptPlaces(const std::string& scriptPath, const std::string& sourceFolder,
                              bool wow64);

// Whether the system can already provide a library of this name: whether its
// system folder holds it. The file is only mapped to be looked at, never run,
// and nothing in the source or the current folder is looked at, since setup runs
// from a download folder where anyone may have left a library of that name.
bool SystemProvidesLibrary(std::string_view name);

}  // namespace qs
