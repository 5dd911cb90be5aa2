/*
 * Turns one script line into a step: the line's kind picks the action, and a copy or a new folder
 * is planned only when its names pass StaysInsideFolder. The step holds views, not copies, of its
 * names, so the line's text must outlive it.
 */
#include "install/core/script_steps.h"

#include "base/core/paths.h"
#include "log/core/log_lines.h"

namespace qs {
namespace {

ScriptStep CopyStep(ScriptAction action, std::string_view payload, const LeadBytes& leadBytes) {
    CopyNames names = SplitCopyPayload(payload);
    if (!StaysInsideFolder(names.source, leadBytes) ||
        (names.target && !StaysInsideFolder(*names.target, leadBytes)))
        return {ScriptAction::Outside, names.source, names.target};
    return {action, names.source, names.target};
}

}  // namespace

ScriptStep PlanScriptLine(std::string_view line, bool wow64, const LeadBytes& leadBytes) {
    LineKind kind = ClassifyLine(line);
    std::string_view payload = LinePayload(line, kind);
    switch (kind) {
        case LineKind::FileCopy:
            return CopyStep(ScriptAction::Copy, payload, leadBytes);
        case LineKind::FileCopyX64:
            // Without `wow64` the names are not even looked at: a line that climbs out of its
            // folder gives Skip here, not Outside.
            return wow64 ? CopyStep(ScriptAction::Copy, payload, leadBytes) : ScriptStep{};
        case LineKind::FileCopyInd:
            return CopyStep(ScriptAction::ProbeCopy, payload, leadBytes);
        case LineKind::MakeDir:
            if (!StaysInsideFolder(payload, leadBytes)) return {ScriptAction::Outside, payload};
            return {ScriptAction::MakeDir, payload};
        default:
            return {};
    }
}

}  // namespace qs
