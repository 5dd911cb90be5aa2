// The setup role's whole flow once start-up has closed the running copies.
#pragma once

#include "base/core/startup_args.h"

namespace qs {

// Settles the folders, the switches, the versions and the program group in the
// setup context, refuses a damaged package (string 18, the maker's home page,
// exit status 1: the process ends here), installs silently or through the
// wizard, then, when everything was placed, opens the page after the
// installation and starts the product when asked to. Returns when setup is
// over, completed or abandoned, with the process's exit status (exit_status.h):
// 1603 when the installation is incomplete, else 0.
int RunSetup(const Arguments& args);

}  // namespace qs
