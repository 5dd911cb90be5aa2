#pragma once

#include <windows.h>

namespace qs {

// What a process (opened with PROCESS_QUERY_LIMITED_INFORMATION) runs, as its
// executable's version information tells: an executable of the product
// family (its maker is named), and among those this program (setup, the
// uninstaller or its temporary copy). A process that cannot be asked is
// neither.
struct ProcessKind {
    bool productFamily = false;
    bool setupProgram = false;
    // A copy of the product that setup and the uninstaller may close.
    bool RunningCopy() const { return productFamily && !setupProgram; }
};
ProcessKind KindOfProcess(HANDLE process);

}  // namespace qs
