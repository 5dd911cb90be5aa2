#include "setup/core/product_start.h"

#include "base/core/paths.h"
#include "setup/core/install_paths.h"

namespace qs {

ProgramStart ProductStart(std::string_view installFolder, const LeadBytes& leadBytes) {
    std::string program = JoinPath(installFolder, kProductExeName, leadBytes);
    // A Windows file name cannot hold a quotation mark, and the path ends in the
    // file's name, not in a backslash: plain quotes around it are exact.
    return ProgramStart{program, "\"" + program + "\"", std::string(installFolder)};
}

}  // namespace qs
