// How setup starts the product after the installation.
#pragma once

#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"
#include "base/core/program_start.h"

namespace qs {

// Qshot6.exe of the install folder, started in that folder. The program's path
// is passed on its own, so the system never searches for it: an unquoted path
// with blanks would otherwise start C:\Program.exe when someone has put one
// there. The command line holds the same path in quotation marks, so that the
// product finds its own path whole as its argument 0.
ProgramStart ProductStart(std::string_view installFolder, const LeadBytes& leadBytes);

}  // namespace qs
