// The version resource of an executable file.
#pragma once

#include <string>

#include "base/core/setup_context.h"

namespace qs {

// The file version of the fixed file information; 0.0.0.0 when the file is
// missing or carries no version information.
ProductVersion ReadFileVersion(const std::string& path);

// A text of the file's version information (such as "CompanyName") in its first
// listed language; empty when there is none.
std::string ReadVersionString(const std::string& path, const char* name);

}  // namespace qs
