// The version resource of an executable file.
#pragma once

#include <string>
#include <vector>

#include "base/core/setup_context.h"

namespace qs {

// The file version of the fixed file information; 0.0.0.0 when the file is
// missing or carries no version information.
ProductVersion ReadFileVersion(const std::string& path);

// A text of the file's version information (such as "CompanyName") in each
// language and code page where the file has it: first those that its
// translation list names, in their order, then the common ones it does not name
// (US English and neutral, in Unicode and in Windows Latin 1). A file may list
// a translation that none of its texts are in, or list none at all.
std::vector<std::string> ReadVersionStrings(const std::string& path, const char* name);

}  // namespace qs
