#include "ui/win32/common_controls.h"

#include <windows.h>

#include <commctrl.h>

namespace qs {

bool InitCommonControls() {
    static const bool registered = [] {
        // comctl32.dll is not imported: imports are resolved before the program
        // can take its own folder out of the DLL search, and comctl32 is no
        // known DLL, so a copy lying beside the program could be loaded. Loaded
        // by name now, it comes from the activation context of the manifest,
        // which names version 6 in the system's side-by-side store. The library
        // stays loaded: its window classes are in use until the end.
        HMODULE library = LoadLibraryA("comctl32.dll");
        if (library == nullptr) return false;
        using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        auto init = reinterpret_cast<InitFn>(
            reinterpret_cast<void*>(GetProcAddress(library, "InitCommonControlsEx")));
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        return init != nullptr && init(&classes) != FALSE;
    }();
    return registered;
}

}  // namespace qs
