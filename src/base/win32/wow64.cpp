#include "base/win32/wow64.h"

#include <windows.h>

namespace qs {

void* LookUpIsWow64Process() {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "IsWow64Process"));
}

bool IsWow64(const SetupContext& setup) {
#ifdef _WIN64
    (void)setup;
    return true;
#else
    BOOL wow64 = FALSE;
    if (setup.isWow64Process != nullptr) {
        using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
        // The call's own result is not consulted: the flag starts out false.
        (void)reinterpret_cast<IsWow64ProcessFn>(setup.isWow64Process)(GetCurrentProcess(), &wow64);
    }
    return wow64 != FALSE;
#endif
}

}  // namespace qs
