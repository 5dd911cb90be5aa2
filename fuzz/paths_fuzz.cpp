// Path rules on any text: no rule may read outside its input, a name that
// stays inside its folder must never leave it when joined, every folder
// level looked at for links lies below the folder, on the path, before a
// separator, and a full path parted into folder and name (the diagnostic log's,
// from the command line) is that path again, with a name that holds no
// separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/core/folder_levels.h"
#include "base/core/paths.h"
#include "base/core/text.h"
#include "code_pages.h"
#include "fields.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string_view name = text;
    const std::string_view folder = fuzz::NextField(name);

    for (const LeadBytes& rule : fuzz::CodePages()) {
        std::string parent = GetParentFolder(text, rule);
        if (parent.size() >= text.size() && !text.empty()) std::abort();
        std::string directory = DriveAndDirectory(text, rule);
        if (directory.size() > text.size()) std::abort();
        std::string joined = JoinPath(folder, name, rule);
        if (joined.size() < folder.size() + name.size()) std::abort();

        if (std::optional<std::vector<std::string>> levels =
                FolderLevelsBelow(joined, name.size(), rule)) {
            const size_t below = joined.size() - name.size();
            for (const std::string& level : *levels) {
                if (level.size() <= below || level.size() >= joined.size()) std::abort();
                if (joined.compare(0, level.size(), level) != 0) std::abort();
                if (joined[level.size()] != '\\' && joined[level.size()] != '/') std::abort();
            }
        }
        std::string_view trimmed = WithoutTrailingSeparators(text, rule);
        if (trimmed.empty() != text.empty() || text.substr(0, trimmed.size()) != trimmed)
            std::abort();

        if (std::optional<EntryInFolder> parts = SplitFullPath(text, rule)) {
            const size_t nameAt = text.size() - parts->name.size();
            if (parts->name.empty() || parts->folder.empty() || nameAt == 0 ||
                parts->folder.size() > nameAt ||
                text.compare(0, parts->folder.size(), parts->folder) != 0 ||
                text.substr(nameAt) != parts->name || text[nameAt - 1] != '\\') {
                std::abort();
            }
            if (FindFirstOf(parts->name, "\\", rule) != std::string_view::npos) std::abort();
            if (parts->root.empty() || parts->root.size() > parts->folder.size() ||
                parts->folder.compare(0, parts->root.size(), parts->root) != 0) {
                std::abort();
            }
        }

        if (StaysInsideFolder(name, rule)) {
            if (!name.empty() && (name[0] == '\\' || name[0] == '/')) std::abort();
            if (name.find(':') != std::string_view::npos) std::abort();
        }
    }
    return 0;
}
