// Any line of a script: a line that the interpreter acts on names nothing
// outside its folders, and its names are parts of the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "code_pages.h"
#include "base/core/paths.h"
#include "install/core/script_steps.h"

using namespace qs;

namespace {

bool Within(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    for (const LeadBytes& rule : fuzz::CodePages()) {
        for (bool wow64 : {false, true}) {
            ScriptStep step = PlanScriptLine(line, wow64, rule);
            if (!Within(step.source, line) || (step.target && !Within(*step.target, line)))
                std::abort();
            if (step.action == ScriptAction::Copy || step.action == ScriptAction::ProbeCopy ||
                step.action == ScriptAction::MakeDir) {
                // Inside when read as characters of the code page, and when
                // read byte by byte.
                for (const LeadBytes& reading : {rule, LeadBytes::SingleByte()}) {
                    if (!StaysInsideFolder(step.source, reading) ||
                        (step.target && !StaysInsideFolder(*step.target, reading))) {
                        std::abort();
                    }
                }
            }
        }
    }
    return 0;
}
