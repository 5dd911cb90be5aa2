#include "install/core/script_essentials.h"

#include "base/core/file_names.h"
#include "base/core/product_files.h"
#include "install/core/script_steps.h"

namespace qs {

EssentialsScan::EssentialsScan(bool wow64, const LeadBytes& leadBytes)
    : wow64_(wow64), leadBytes_(leadBytes) {}

void EssentialsScan::Take(std::string_view line) {
    found_.product = found_.product || Installs(line, kProductExeName);
    found_.uninstaller = found_.uninstaller || Installs(line, kUninstallerName);
}

bool EssentialsScan::Installs(std::string_view line, std::string_view file) const {
    const ScriptStep step = PlanScriptLine(line, wow64_, leadBytes_);
    if (step.action != ScriptAction::Copy && step.action != ScriptAction::ProbeCopy) return false;
    // The file goes where its target names it, or under its own name in the
    // folder of the pattern.
    if (step.target) return NameKey(*step.target, leadBytes_) == NameKey(file, leadBytes_);
    return LastSeparator(step.source, leadBytes_) == std::string_view::npos &&
           MatchesFileName(step.source, file, leadBytes_);
}

}  // namespace qs
