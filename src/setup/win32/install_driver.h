#pragma once

#include "app/core/startup_args.h"

namespace qs {

// The setup role, once start-up has closed the running copies: settles the
// folders and versions, then installs silently or through the wizard.
void RunSetup(const Arguments& args);

}  // namespace qs
