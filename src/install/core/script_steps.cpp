#include "install/core/script_steps.h"

#include "base/core/paths.h"
#include "log/core/log_lines.h"

namespace qs {
namespace {

ScriptStep CopyStep(ScriptAction action, std::string_view payload) {
    CopyNames names = SplitCopyPayload(payload);
    if (!StaysInsideFolder(names.source) || (names.target && !StaysInsideFolder(*names.target)))
        return {ScriptAction::Outside, names.source, names.target};
    return {action, names.source, names.target};
}

}  // namespace

ScriptStep PlanScriptLine(std::string_view line, bool wow64) {
    LineKind kind = ClassifyLine(line);
    std::string_view payload = LinePayload(line, kind);
    switch (kind) {
        case LineKind::FileCopy:
            return CopyStep(ScriptAction::Copy, payload);
        case LineKind::FileCopyX64:
            return wow64 ? CopyStep(ScriptAction::Copy, payload) : ScriptStep{};
        case LineKind::FileCopyInd:
            return CopyStep(ScriptAction::ProbeCopy, payload);
        case LineKind::MakeDir:
            if (!StaysInsideFolder(payload)) return {ScriptAction::Outside, payload};
            return {ScriptAction::MakeDir, payload};
        default:
            return {};
    }
}

}  // namespace qs
