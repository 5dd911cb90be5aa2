// Where an earlier installation lives, where Program Files is and where setup
// runs from, as far as that can be said from the texts the system hands out.
#pragma once

#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"
#include "base/core/product_files.h"

namespace qs {

// The text of an App Paths value before the first "\Qshot6.exe" in it, compared
// case-sensitively; empty when the name does not occur. C:\Tools\Qshot6.exe gives
// C:\Tools; C:\TOOLS\QSHOT6.EXE gives nothing.
std::string FolderBeforeProductExe(std::string_view appPath, const LeadBytes& leadBytes);

// The folder of an earlier installation from its "Path" value, or else from its
// App Paths value, without one trailing backslash. Empty when neither names one.
std::string ChooseInstalledFolder(std::string_view pathValue, std::string_view appPathValue,
                                  const LeadBytes& leadBytes);

// Program Files when the system does not say where it is: the Windows directory
// cut right after its first backslash, followed by "Program Files" (C:\WINDOWS
// gives C:\Program Files). A directory without a backslash stays whole.
std::string ProgramFilesBesideWindows(std::string_view windowsDirectory,
                                      const LeadBytes& leadBytes);

// One trailing backslash removed, when there is one.
std::string WithoutTrailingBackslash(std::string_view folder, const LeadBytes& leadBytes);

// The folder of the running program: its path before the last backslash; empty
// when the path has none.
std::string FolderOfProgram(std::string_view programPath, const LeadBytes& leadBytes);

}  // namespace qs
