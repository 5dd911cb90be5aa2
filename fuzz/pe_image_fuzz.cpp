// Any bytes as a program of a package or as a single-file package: the headers,
// the version resource (its fixed part and its strings) and the trailer are
// read without a read outside the bytes, a cabinet found lies inside the file,
// and the bytes taken as a version block read back as they are written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "pack/core/pe_image.h"
#include "pack/core/sfx_layout.h"
#include "pack/core/version_info.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ByteRange read = [&bytes](uint64_t offset, size_t count) {
        return offset >= bytes.size() ? std::string() : bytes.substr(offset, count);
    };
    (void)ReadPeImage(read);
    (void)ReadVersionInfo(read);
    if (std::optional<VersionInfo> info = ParseVersionInfo(bytes)) {
        // A block says its length in 16 bits: a longer one is never stamped.
        const std::string block = EncodeVersionInfo(*info);
        std::optional<VersionInfo> again = ParseVersionInfo(block);
        if (block.size() <= 0xFFFF && (!again || again->strings != info->strings)) std::abort();
    }
    if (std::optional<SfxPayload> payload = FindSfxPayload(read, bytes.size())) {
        if (payload->offset + payload->size + kSfxTrailerSize > bytes.size()) std::abort();
    }
    return 0;
}
