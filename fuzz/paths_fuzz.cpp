// Path rules on any text: no rule may read outside its input, and a name that
// stays inside its folder must never leave it when joined.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/core/paths.h"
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

        if (StaysInsideFolder(name, rule)) {
            if (!name.empty() && (name[0] == '\\' || name[0] == '/')) std::abort();
            if (name.find(':') != std::string_view::npos) std::abort();
        }
    }
    return 0;
}
