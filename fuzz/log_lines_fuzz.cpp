// Any bytes as an install script or uninstall log: every line the reader gives
// must keep to the reading rules, and every payload rule must stay inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log/core/log_lines.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The chunk size of the source is taken from the input too, so that line
    // ends fall on every boundary.
    size_t chunk = size > 0 ? 1 + data[0] % 64 : 1;
    size_t offset = 0;
    LineReader reader([&](char* buffer, size_t capacity) {
        size_t n = std::min({capacity, chunk, size - offset});
        std::memcpy(buffer, data + offset, n);
        offset += n;
        return n;
    });

    while (std::optional<std::string> line = reader.Next()) {
        if (line->size() > kMaxLinePiece) std::abort();
        if (std::memchr(line->data(), 0, line->size()) != nullptr) std::abort();
        if (line->size() > 1 && static_cast<unsigned char>(line->back()) <= 32) std::abort();

        LineKind kind = ClassifyLine(*line);
        if (kind == LineKind::None) continue;
        std::string_view payload = LinePayload(*line, kind);
        if (payload.size() + LinePrefix(kind).size() != line->size()) std::abort();
        CopyNames names = SplitCopyPayload(payload);
        if (names.source.size() > payload.size()) std::abort();
        if (names.target && names.target->size() >= payload.size()) std::abort();
        std::string_view removal = RemovalName(*line, kind);
        if (removal.size() > payload.size()) std::abort();
    }
    return 0;
}
