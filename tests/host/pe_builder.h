// Small Windows images for the tests of what the tool reads from programs: the
// headers, one section, and a version resource and a free room (the stub's) when
// asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/core/setup_context.h"
#include "pack/core/pe_image.h"
#include "pack/core/sfx_room.h"

namespace qs::test {

struct PeShape {
    uint16_t machine = kMachineI386;
    bool library = false;
    std::optional<ProductVersion> version;  // none: no version resource
    uint32_t versionId = 1;                 // the resource's name ID
    std::string appended;                   // bytes after the image
    uint32_t room = 0;                      // bytes of the RCDATA room the stub keeps
    uint32_t checksum = 0;                  // the optional header's checksum
};

inline void Put(std::string& s, size_t at, uint64_t value, int bytes) {
    if (s.size() < at + bytes) s.resize(at + bytes, '\0');
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string MakePe(const PeShape& shape) {
    const bool plus = shape.machine != kMachineI386;
    const size_t pe = 0x40, optional = pe + 24, optionalSize = plus ? 240 : 224;
    const size_t sectionTable = optional + optionalSize;
    const uint32_t rva = 0x1000, raw = 0x200;
    const uint32_t rawSize = 0x200 + ((shape.room + 0x1FF) & ~0x1FFu);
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
    Put(image, optional + 64, shape.checksum, 4);
    Put(image, optional + 68, 2, 2);  // the GUI subsystem
    const size_t directories = optional + (plus ? 112 : 96);
    Put(image, directories - 4, 16, 4);
    if (shape.version || shape.room) {
        Put(image, directories + 2 * 8, rva, 4);
        Put(image, directories + 2 * 8 + 4, rawSize, 4);
    }
    image.replace(sectionTable, 5, ".rsrc");
    Put(image, sectionTable + 8, rawSize, 4);
    Put(image, sectionTable + 12, rva, 4);
    Put(image, sectionTable + 16, rawSize, 4);
    Put(image, sectionTable + 20, raw, 4);
    if (!shape.version && !shape.room) return image + shape.appended;

    // The root lists the types by ID (the room's RCDATA before the version);
    // below each type one name, below it one language and its data entry.
    const int types = (shape.version ? 1 : 0) + (shape.room ? 1 : 0);
    size_t next = 16 + 8 * types;
    int entry = 0;
    auto resource = [&](uint32_t type, uint32_t id, uint32_t size) {
        const size_t nameDirectory = next, languageDirectory = next + 24, data = next + 48,
                     bytes = (next + 64 + 3) & ~size_t{3};
        Put(image, raw + 14, types, 2);
        Put(image, raw + 16 + 8 * entry, type, 4);
        Put(image, raw + 20 + 8 * entry, 0x80000000u | nameDirectory, 4);
        ++entry;
        Put(image, raw + nameDirectory + 14, 1, 2);
        Put(image, raw + nameDirectory + 16, id, 4);
        Put(image, raw + nameDirectory + 20, 0x80000000u | languageDirectory, 4);
        Put(image, raw + languageDirectory + 14, 1, 2);
        Put(image, raw + languageDirectory + 16, 0x409, 4);
        Put(image, raw + languageDirectory + 20, data, 4);
        Put(image, raw + data, rva + bytes, 4);
        Put(image, raw + data + 4, size, 4);
        next = bytes + size;
        return raw + bytes;
    };
    if (shape.room) resource(kResourceTypeRcData, QS_SFX_VERSION_ROOM_ID, shape.room);
    if (shape.version) {
        const size_t block = resource(kResourceTypeVersion, shape.versionId, 92);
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
