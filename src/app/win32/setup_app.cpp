/*
 * Passes the process's arguments and instance list to start-up, returning its status.
 */
#include "app/win32/setup_app.h"

#include "app/win32/startup.h"
#include "base/win32/command_line.h"

namespace qs {

int CSetupApp::InitInstance() {
    return RunStartup(ProcessArguments(), m_instances);
}

}  // namespace qs
