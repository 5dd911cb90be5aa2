// The welcome page's format comes from a resource that translators edit: any
// text must format without reading outside it or growing without bound, and
// the name checks must hold on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
    auto shiftJis = [](unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; };
    for (std::string_view part : {LastPathPart(text), LastPathPart(text, shiftJis)}) {
        if (part.size() > text.size() || part.data() + part.size() != text.data() + text.size())
            std::abort();
    }
    return 0;
}
