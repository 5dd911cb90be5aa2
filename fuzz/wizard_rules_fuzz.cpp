// The welcome page's format comes from a resource that translators edit: any
// text must format without reading outside it or growing without bound, and
// the name checks must hold on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "code_pages.h"
#include "wizard/core/wizard_rules.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const ProductVersion version{65535, 65535, 65535, 65535};

    // Each byte of the format gives at most one field of bounded width.
    std::string formatted = FormatVersionText(text, version);
    if (formatted.size() > size * (kMaxFieldWidth + 12)) std::abort();

    std::string trimmed = TrimBlanks(text);
    if (trimmed.size() > text.size() || text.find(trimmed) == std::string_view::npos) std::abort();
    for (const LeadBytes& rule : fuzz::CodePages()) {
        std::string_view part = LastPathPart(text, rule);
        if (part.size() > text.size() || part.data() + part.size() != text.data() + text.size())
            std::abort();
        std::string destination = DestinationFor(text, FolderVerdict::TakeSubfolder, rule);
        if (destination.compare(0, text.size(), text) != 0) std::abort();
    }
    return 0;
}
