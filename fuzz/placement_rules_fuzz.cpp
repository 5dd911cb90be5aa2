// Any destination path: the folders made for it lie along it, each ends where
// the path has a separator, and none is the root of a drive or of a network
// share. Any folders and pattern: the placing folders are built from them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "code_pages.h"
#include "install/core/placement_rules.h"

using namespace qs;

namespace {

void CheckChain(std::string_view text, const LeadBytes& rule) {
    // Where each character begins: only there can a byte be a separator.
    std::vector<bool> starts(text.size() + 1, false);
    for (size_t i = 0; i < text.size(); i = rule.Next(text, i)) starts[i] = true;
    starts[text.size()] = true;
    std::string normalised(text);
    for (size_t i = 0; i < normalised.size(); ++i) {
        if (starts[i] && normalised[i] == '/') normalised[i] = '\\';
    }
    auto separatorAt = [&](size_t i) { return starts[i] && normalised[i] == '\\'; };
    // How many named components the root has: \\server\share, \\?\C:,
    // \\?\UNC\server\share (with the "?" counted).
    size_t rootComponents = 0;
    if (normalised.rfind("\\\\", 0) == 0) {
        rootComponents = 2;
        if (normalised.size() >= 4 && (normalised[2] == '?' || normalised[2] == '.') &&
            normalised[3] == '\\') {
            bool unc = normalised.size() >= 8 && normalised[7] == '\\' &&
                       (normalised[4] | 0x20) == 'u' && (normalised[5] | 0x20) == 'n' &&
                       (normalised[6] | 0x20) == 'c';
            rootComponents = unc ? 4 : 2;
        }
    }

    size_t previous = 0;
    for (const std::string& level : FolderChain(text, rule)) {
        if (level.size() <= previous || level.size() >= normalised.size()) std::abort();
        if (normalised.compare(0, level.size(), level) != 0 || !separatorAt(level.size()))
            std::abort();
        if (level.size() == 2 && level[1] == ':') std::abort();  // a drive
        size_t components = 0;
        for (size_t i = 0; i < level.size(); ++i)
            components += starts[i] && !separatorAt(i) && (i == 0 || separatorAt(i - 1));
        if (rootComponents > 0 && components <= rootComponents)
            std::abort();  // \\server, \\server\share or a volume
        previous = level.size();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const LeadBytes& rule : fuzz::CodePages()) CheckChain(text, rule);

    size_t split = text.find('\0');
    if (split != std::string_view::npos) {
        std::string_view pattern = text.substr(split + 1);
        for (const LeadBytes& rule : fuzz::CodePages()) {
            PatternFolders folders = FoldersForPattern(pattern, text.substr(0, split), "D", rule);
            if (folders.source.size() < split || folders.target.empty()) std::abort();
            if (SameFolderText(text.substr(0, split), pattern, rule) !=
                SameFolderText(pattern, text.substr(0, split), rule))
                std::abort();
        }
    }
    return 0;
}
