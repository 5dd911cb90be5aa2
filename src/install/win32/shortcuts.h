// The program group, desktop and startup shortcuts that setup makes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "install/win32/uninstall_log_writer.h"

namespace qs {

// Saves a shell link at linkPath pointing at target (one pair of surrounding
// quotes dropped), with an empty description and, when given, the working
// directory. Once saved, the shortcut is recorded in the uninstall log. Returns
// the result of the save; a target or path beyond the limits is refused with
// E_INVALIDARG and nothing is saved or recorded.
HRESULT CreateShellLink(const std::string& target, const std::string& linkPath,
                        const std::optional<std::string>& workingDirectory,
                        UninstallLogWriter& log);

// Makes the program group and the shortcuts the setup context asks for: the four
// group shortcuts, then the desktop and startup ones, each recorded in the
// uninstall log. May clear allUsers (no all-users Programs folder) and
// normalises programGroup. A shortcut that cannot be saved, or a line that
// cannot be added to the uninstall log, is noted in the context's failures.
void CreateProductShortcuts(UninstallLogWriter& log);

}  // namespace qs
