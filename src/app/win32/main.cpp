// The process-wide objects and the program's entry.
#include <windows.h>

#include "app/win32/setup_app.h"
#include "base/win32/setup_globals.h"
#include "base/win32/system_library.h"
#include "base/win32/wow64.h"
#include "instances/win32/instance_manager.h"

namespace qs {
namespace {

SetupContext NewSetupContext() {
    SetupContext setup;
    setup.isWow64Process = LookUpIsWow64Process();
    return setup;
}

// Before anything else loads a DLL, the program's own folder leaves the search.
const bool g_dllSearchRestricted = (RestrictDllSearchToSystemFolder(), true);

}  // namespace

// These are constructed in this order before start-up runs and destroyed in the
// reverse order at a normal exit: the instance list registers this process first
// and takes it out of the list last.
COXInstanceManager g_instanceManager;
CSetupApp theApp(g_instanceManager);
SetupContext g_setup = NewSetupContext();

}  // namespace qs

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return qs::theApp.Run();
}
