// Any bytes as an uninstall log, its first line taken as the installation
// folder: no path that removal builds from a line may leave that folder, grow
// past a path buffer, or walk up forever, and a name looked up directly names
// the path that its search would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/core/paths.h"
#include "code_pages.h"
#include "uninstall/core/removal_paths.h"

using namespace qs;

namespace {

void CheckInside(std::string_view folder, const std::optional<std::string>& path,
                 const LeadBytes& rule) {
    if (!path) return;
    if (path->size() > kMaxPathLength || path->compare(0, folder.size(), folder) != 0) std::abort();
    std::string_view rest = std::string_view(*path).substr(folder.size());
    if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.remove_prefix(1);
    if (!StaysInsideFolder(rest, rule)) std::abort();
}

// Every line of the log, with the folder it is relative to.
void CheckLines(std::string_view folder, std::string_view text, const LeadBytes& rule) {
    LineReader reader([&](char* buffer, size_t capacity) {
        size_t n = std::min(capacity, text.size());
        text.copy(buffer, n);
        text.remove_prefix(n);
        return n;
    });
    while (std::optional<std::string> line = reader.Next()) {
        LineKind kind = ClassifyLine(*line);
        std::string_view payload = LinePayload(*line, kind);
        switch (FactsOf(kind).removal) {
            case RemovalRound::kNone:
                break;
            case RemovalRound::kSubfolders:
                CheckInside(folder, SafeSubfolderPath(folder, payload, rule), rule);
                break;
            case RemovalRound::kProgramGroups: {
                std::string up(payload);
                for (size_t steps = 0; !up.empty(); ++steps) {
                    std::string next = NextFolderUp(up, rule);
                    if (next.size() >= up.size() || steps > payload.size()) std::abort();
                    if (next.size() == 2 && next[1] == ':') std::abort();
                    up = next;
                }
                break;
            }
            case RemovalRound::kShortcuts:
                if (IsShortcutPath(payload) && payload.size() < 4) std::abort();
                break;
            case RemovalRound::kFiles:
                if (std::optional<std::string_view> name = SafeRemovalName(*line, kind, rule)) {
                    CheckInside(folder, MatchSearchPath(folder, *name, rule), rule);
                    CheckInside(folder, MatchEntryPath(folder, *name, payload, rule), rule);
                    // A name looked up rather than searched for is deleted where
                    // the search would have looked.
                    if (NamesOneEntry(*name, rule)) {
                        std::optional<std::string> entry =
                            MatchEntryPath(folder, *name, LastComponent(*name, rule), rule);
                        if (entry && MatchSearchPath(folder, *name, rule) != entry) std::abort();
                    }
                }
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t end = text.find('\n');
    std::string_view folder = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // A folder that ends in a separator is joined without another one; a name
    // that starts with one would then be absolute, which the rules refuse.
    for (const LeadBytes& rule : fuzz::CodePages())
        CheckLines(WithoutTrailingSeparator(folder, rule), text, rule);
    return 0;
}
