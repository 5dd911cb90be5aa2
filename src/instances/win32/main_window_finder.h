#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace qs {

// The main window of each process: the first top-level window, in the order the
// system enumerates them, that belongs to the process, has no owner, is not a
// tool window and has a title beginning with "Quillshot". One pass over the
// windows answers for every ID; the result holds null where none was found.
std::vector<HWND> FindMainWindows(const std::vector<uint32_t>& ids);

}  // namespace qs
