// Small Windows images for the tests of what the tool reads from programs: the
// headers, one section, and a version resource when asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/core/setup_context.h"
#include "pack/core/pe_image.h"

namespace qs::test {

struct PeShape {
    uint16_t machine = kMachineI386;
    bool library = false;
    std::optional<ProductVersion> version;  // none: no version resource
    uint32_t versionId = 1;                 // the resource's name ID
    std::string appended;                   // bytes after the image
};

inline void Put(std::string& s, size_t at, uint64_t value, int bytes) {
    if (s.size() < at + bytes) s.resize(at + bytes, '\0');
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string MakePe(const PeShape& shape) {
    const bool plus = shape.machine != kMachineI386;
    const size_t pe = 0x40, optional = pe + 24, optionalSize = plus ? 240 : 224;
    const size_t sectionTable = optional + optionalSize;
    const uint32_t rva = 0x1000, raw = 0x200, rawSize = 0x200;
    std::string image(raw + rawSize, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put(image, 0x3C, pe, 4);
    image.replace(pe, 4, std::string("PE\0\0", 4));
    Put(image, pe + 4, shape.machine, 2);
    Put(image, pe + 6, 1, 2);  // one section
    Put(image, pe + 20, optionalSize, 2);
    Put(image, pe + 22, 0x0002 | (shape.library ? 0x2000 : 0), 2);
    Put(image, optional, plus ? 0x20B : 0x10B, 2);
    Put(image, optional + 60, raw, 4);  // SizeOfHeaders
    Put(image, optional + 68, 2, 2);    // the GUI subsystem
    const size_t directories = optional + (plus ? 112 : 96);
    Put(image, directories - 4, 16, 4);
    if (shape.version) {
        Put(image, directories + 2 * 8, rva, 4);
        Put(image, directories + 2 * 8 + 4, rawSize, 4);
    }
    image.replace(sectionTable, 5, ".rsrc");
    Put(image, sectionTable + 8, rawSize, 4);
    Put(image, sectionTable + 12, rva, 4);
    Put(image, sectionTable + 16, rawSize, 4);
    Put(image, sectionTable + 20, raw, 4);
    if (shape.version) {
        // Three directories of one ID entry each, then the data entry and the
        // version block.
        auto directory = [&](size_t at, uint32_t id, uint32_t offset) {
            Put(image, raw + at + 14, 1, 2);
            Put(image, raw + at + 16, id, 4);
            Put(image, raw + at + 20, offset, 4);
        };
        directory(0x00, 16, 0x80000000u | 0x18);
        directory(0x18, shape.versionId, 0x80000000u | 0x30);
        directory(0x30, 0x409, 0x48);
        Put(image, raw + 0x48, rva + 0x60, 4);
        Put(image, raw + 0x4C, 92, 4);
        const size_t block = raw + 0x60;
        Put(image, block, 92, 2);
        Put(image, block + 2, 52, 2);
        const char key[] = "VS_VERSION_INFO";
        for (size_t i = 0; i < sizeof key; ++i) Put(image, block + 6 + 2 * i, key[i], 2);
        Put(image, block + 40, 0xFEEF04BD, 4);
        Put(image, block + 48, shape.version->major << 16 | shape.version->minor, 4);
        Put(image, block + 52, shape.version->build << 16 | shape.version->revision, 4);
    }
    return image + shape.appended;
}

inline ByteRange RangeOf(const std::string& bytes) {
    return [&bytes](uint64_t offset, size_t count) {
        return offset >= bytes.size() ? std::string() : bytes.substr(offset, count);
    };
}

}  // namespace qs::test
