// What the install interpreter does with one line of the install script. The
// decision is made here, without the file system; the Win32 side carries it out.
#pragma once

#include <optional>
#include <string_view>

#include "base/core/lead_bytes.h"
#include "log/core/log_lines.h"

namespace qs {

enum class ScriptAction {
    Skip,       // a line of another kind, or of no kind
    Copy,       // copy the file or pattern
    ProbeCopy,  // copy only when the system cannot already provide the library
    MakeDir,    // make one folder level inside the install folder
    Outside,    // a name would reach outside its folder: nothing is done
};

struct ScriptStep {
    ScriptAction action = ScriptAction::Skip;
    // Copy and ProbeCopy: the source name, a pattern when no target is given,
    // relative to the source folder; the target name relative to the install
    // folder. ProbeCopy probes for the source name. MakeDir: the folder in
    // `source`.
    std::string_view source;
    std::optional<std::string_view> target;
};

// What setup does with a line of the kind on this Windows, before the line's
// names are looked at: Copy, ProbeCopy, MakeDir, or Skip. "File Copy x64: "
// lines are copies only when `wow64` is set.
ScriptAction ActionFor(LineKind kind, bool wow64);

// The step for a line as the reader delivered it. "File Copy x64: " lines are
// copies only when `wow64` is set. Annotations are not cut: they are part of
// the name. Names from the package are taken relative to their folders, and a
// line with a name that is absolute, drive-qualified or climbs above its folder
// is refused as a whole, so that no line of a package can read, delete or
// overwrite anything outside the source and install folders.
ScriptStep PlanScriptLine(std::string_view line, bool wow64, const LeadBytes& leadBytes);

}  // namespace qs
