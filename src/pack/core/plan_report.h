// The installation plan written out: as text for people, as JSON for build
// pipelines.
#pragma once

#include <string>

#include "pack/core/installation_plan.h"

namespace qs {

std::string PlanText(const InstallationPlan& plan);

// One object: "system", "installFolder", "upgrade" (over an earlier
// installation or not), "install" (the steps in order, each with its script
// "line", 0 for setup's own; an upgrade's clean-up comes first), "folders" and
// "files" (what the installation places), "kept" (what it leaves of an
// earlier installation as it was), "empty" (folders it leaves empty),
// "removal" (the uninstaller's steps) and "left" (what stays after them). Names keep their code
// page's bytes: the caller turns the whole into UTF-8, which only it can, knowing the code page.
std::string PlanJson(const InstallationPlan& plan);

}  // namespace qs
