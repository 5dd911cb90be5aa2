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

ScriptAction ActionFor(LineKind kind, bool wow64) {
    switch (FactsOf(kind).setup) {
        case SetupDoes::kNothing:
            return ScriptAction::Skip;
        case SetupDoes::kCopies:
            return ScriptAction::Copy;
        case SetupDoes::kCopiesOn64BitWindows:
            return wow64 ? ScriptAction::Copy : ScriptAction::Skip;
        case SetupDoes::kCopiesUnlessProvided:
            return ScriptAction::ProbeCopy;
        case SetupDoes::kMakesFolder:
            return ScriptAction::MakeDir;
    }
    return ScriptAction::Skip;
}

ScriptStep PlanScriptLine(std::string_view line, bool wow64, const LeadBytes& leadBytes) {
    const LineKind kind = ClassifyLine(line);
    const std::string_view payload = LinePayload(line, kind);
    const ScriptAction action = ActionFor(kind, wow64);
    switch (action) {
        case ScriptAction::Copy:
        case ScriptAction::ProbeCopy:
            return CopyStep(action, payload, leadBytes);
        case ScriptAction::MakeDir:
            if (!StaysInsideFolder(payload, leadBytes)) return {ScriptAction::Outside, payload};
            return {ScriptAction::MakeDir, payload};
        case ScriptAction::Skip:
        case ScriptAction::Outside:
            break;
    }
    return {};
}

}  // namespace qs
