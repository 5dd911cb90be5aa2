// Any bytes as a program of a package or as a single-file package: the headers,
// the version resource and the trailer are read without a read outside the
// bytes, and a cabinet found lies inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pack/core/pe_image.h"
#include "pack/core/sfx_layout.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ByteRange read = [&bytes](uint64_t offset, size_t count) {
        return offset >= bytes.size() ? std::string() : bytes.substr(offset, count);
    };
    (void)ReadPeImage(read);
    if (std::optional<SfxPayload> payload = FindSfxPayload(read, bytes.size())) {
        if (payload->offset + payload->size + kSfxTrailerSize > bytes.size()) std::abort();
    }
    return 0;
}
