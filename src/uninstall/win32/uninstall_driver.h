#pragma once

#include <string>

namespace qs {

// Removes the installation in installFolder, which ends with a backslash.
void RunUninstall(const std::string& installFolder);

}  // namespace qs
