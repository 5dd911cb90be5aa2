#include "app/win32/startup.h"

#include "base/win32/module_path.h"
#include "base/win32/setup_globals.h"
#include "setup/win32/setup_role.h"
#include "uninstall/win32/uninstall_roles.h"

namespace qs {

int RunStartup(const Arguments& args, COXInstanceManager& instances) {
    g_setup.silent = HasSilentSwitch(args);
    if (IsTemporaryCopy(args)) RunRemovalCopyRole(args[2]);
    if (ChooseRole(args, GetModulePath()) == Role::Setup) return RunSetupRole(args, instances);
    return RunUninstallerRole(instances);
}

}  // namespace qs
