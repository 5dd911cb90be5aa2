// Starting something as the signed-in user from a setup that runs elevated:
// the desktop's shell, which runs with the user's own token, is asked to do it
// in its process, so that what starts does not inherit the administrator's
// token. This is the way Windows documents for elevated installers: the
// desktop's shell view, and its IShellDispatch2::ShellExecute.
#pragma once

#include <string>

namespace qs {

// Asks the desktop's shell to open `file` (a program or an address) with the
// "open" verb, the window shown normally, with the parameters and in the folder
// given (either may be empty). True when the shell took the request; false
// when there is no such shell to ask (no desktop view, or it refused).
bool ShellExecuteAsUser(const std::string& file, const std::string& parameters,
                        const std::string& folder);

}  // namespace qs
