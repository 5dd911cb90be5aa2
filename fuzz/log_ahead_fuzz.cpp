// A new script and an earlier uninstall log, the two before a NUL, their lines
// split at line ends: what the log written ahead carries of the earlier log is
// exactly what the removal acts on and the script does not hold, and the
// folders named once more are those of both, each once, no folder after one
// it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "code_pages.h"
#include "fields.h"
#include "install/core/log_ahead.h"
#include "log/core/log_lines.h"

using namespace qs;

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

std::string FolderOf(std::string_view line) {
    return std::string(LinePayload(line, LineKind::MakeDir));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> script = Lines(fuzz::NextField(input));
    const std::vector<std::string_view> earlier = Lines(input);
    for (const LeadBytes& rule : fuzz::CodePages()) {
        LogAhead log(rule);
        std::set<std::string_view> held;
        std::set<std::string> folders;
        for (std::string_view line : script) {
            log.TakeScriptLine(line);
            if (ClassifyLine(line) == LineKind::None) continue;
            held.insert(line);
            if (ClassifyLine(line) == LineKind::MakeDir) folders.insert(FolderOf(line));
        }
        bool carriedFolder = false;
        for (std::string_view line : earlier) {
            const bool carried = log.TakeEarlierLine(line);
            const bool expected = ClassifyLine(line) != LineKind::None && held.count(line) == 0;
            if (carried != expected) std::abort();
            if (carried && ClassifyLine(line) == LineKind::MakeDir) {
                carriedFolder = true;
                folders.insert(FolderOf(line));
            }
        }
        const std::vector<std::string> onceMore = log.FolderLinesOnceMore();
        if (onceMore.empty() == carriedFolder) std::abort();
        if (!carriedFolder) continue;
        std::set<std::string> named;
        for (const std::string& line : onceMore) {
            if (ClassifyLine(line) != LineKind::MakeDir || !named.insert(FolderOf(line)).second)
                std::abort();
        }
        if (named != folders) std::abort();
        // Read byte by byte, a folder never follows one that it holds.
        if (&rule != &fuzz::CodePages().front()) continue;
        for (size_t i = 0; i < onceMore.size(); ++i) {
            for (size_t j = i + 1; j < onceMore.size(); ++j) {
                const std::string parent = FolderOf(onceMore[i]) + "\\";
                if (FolderOf(onceMore[j]).compare(0, parent.size(), parent) == 0) std::abort();
            }
        }
    }
    return 0;
}
