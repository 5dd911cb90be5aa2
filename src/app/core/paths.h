// Path rules shared by every subsystem. Paths are narrow strings; both "\" and
// "/" separate folders where the Windows API accepts either.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// The drive and folder part of a path, as the C runtime's _splitpath splits it,
// with its trailing separator: C:\Program Files\Quillshot 6\QshUnInst.exe gives
// C:\Program Files\Quillshot 6\ .
std::string DriveAndDirectory(std::string_view path);

}  // namespace qs
