// The installation plan written out: as text for people, as JSON for build
// pipelines.
#pragma once

#include <string>

#include "pack/core/installation_plan.h"

namespace qs {

std::string PlanText(const InstallationPlan& plan);

// One object: "system", "installFolder", "install" (the steps in order, each
// with its script "line", 0 for setup's own), "folders" and "files" (what the
// installation holds), "removal" (the uninstaller's steps) and "left" (what
// stays after them). Names keep their code page's bytes: the caller turns the
// whole into UTF-8, which only it can, knowing the code page.
std::string PlanJson(const InstallationPlan& plan);

}  // namespace qs
