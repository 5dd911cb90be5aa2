// A folder of the program's own in the temporary folder, for a program that
// runs from there: the temporary folder may be shared with others, who could
// have left files there under any name, so the folder is made fresh, never
// taken over, and only this user, SYSTEM and the Administrators can write to
// it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace qs {

// Makes the folder, named from the prefix by the system's temporary naming
// (prefix, four hex digits, ".tmp"); a name that is already taken is never used.
// Empty when none could be made.
std::string NewPrivateFolder(std::string_view prefix);

}  // namespace qs
