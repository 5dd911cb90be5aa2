#pragma once

#include <windows.h>

namespace qs {

// Whether the process (opened with PROCESS_QUERY_LIMITED_INFORMATION) runs an
// executable of the product family. A process that cannot be asked is not.
bool IsProductProcess(HANDLE process);

}  // namespace qs
