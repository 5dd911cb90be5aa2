// Any destination path: the folders made for it lie along it, each ends where
// the path has a separator, and none is the root of a drive or of a network
// share. Any folders and pattern: the placing folders are built from them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "install/core/placement_rules.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string normalised(text);
    for (char& c : normalised) {
        if (c == '/') c = '\\';
    }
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
    for (const std::string& level : FolderChain(text)) {
        if (level.size() <= previous || level.size() >= normalised.size()) std::abort();
        if (normalised.compare(0, level.size(), level) != 0 || normalised[level.size()] != '\\')
            std::abort();
        if (level.size() == 2 && level[1] == ':') std::abort();  // a drive
        size_t components = 0;
        for (size_t i = 0; i < level.size(); ++i)
            components += level[i] != '\\' && (i == 0 || level[i - 1] == '\\');
        if (rootComponents > 0 && components <= rootComponents)
            std::abort();  // \\server, \\server\share or a volume
        previous = level.size();
    }

    size_t split = text.find('\0');
    if (split != std::string_view::npos) {
        std::string_view pattern = text.substr(split + 1);
        PatternFolders folders = FoldersForPattern(pattern, text.substr(0, split), "D");
        if (folders.source.size() < split || folders.target.empty()) std::abort();
        if (SameFolderText(text.substr(0, split), pattern) !=
            SameFolderText(pattern, text.substr(0, split)))
            std::abort();
    }
    return 0;
}
