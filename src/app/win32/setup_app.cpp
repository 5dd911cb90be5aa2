#include "app/win32/setup_app.h"

#include <cstdlib>

#include "app/win32/startup.h"

namespace qs {

int CSetupApp::InitInstance() {
    // The C runtime has split the command line into the argument vector.
    return RunStartup(Arguments(__argv, __argv + __argc), m_instances);
}

}  // namespace qs
