// The program-group recovery on any log line and shell folders: a group is only
// ever a part of the line's own path, before its last backslash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "code_pages.h"
#include "setup/core/program_group.h"
#include "fields.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string_view parts[3];
    for (std::string_view& part : parts) part = fuzz::NextField(text);
    for (const LeadBytes& rule : fuzz::CodePages()) {
        ShortcutFolders folders = MatchingFolders(parts[0], parts[1], rule);
        if (folders.programs.empty() || folders.programs.back() != '\\') std::abort();

        std::string line = "Shell Link: " + std::string(parts[2]);
        for (std::string_view candidate : {std::string_view(line), parts[2]}) {
            std::optional<std::string> group = ProgramGroupOfLine(candidate, folders, rule);
            if (!group) continue;
            if (group->size() >= candidate.size() ||
                candidate.find(*group) == std::string_view::npos) {
                std::abort();
            }
        }
    }
    return 0;
}
