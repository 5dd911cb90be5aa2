// What a Windows program or library tells about itself in its headers: its
// processor, whether it is a library, its version resource as setup reads it,
// and where its signature lies. Read from the bytes alone, so that a package
// can be judged on any system; every offset is checked against the file before
// it is followed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/core/setup_context.h"

namespace qs {

// Up to `count` bytes of the file from `offset`; fewer at its end, none past it.
using ByteRange = std::function<std::string(uint64_t offset, size_t count)>;

// The processors of the COFF header that matter here.
constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kMachineArm64 = 0xAA64;

struct PeImage {
    uint16_t machine = 0;
    bool pe32Plus = false;  // the 64-bit form of the optional header
    bool library = false;   // IMAGE_FILE_DLL
    uint16_t subsystem = 0;
    // The fixed file version of version resource 1, as ReadFileVersion reads it
    // through the system; nothing when the file carries none that it can read.
    std::optional<ProductVersion> fileVersion;
    // The certificate table (Authenticode signature): a file range, not an
    // address in the image. Both 0 when the file is not signed.
    uint32_t certificateOffset = 0;
    uint32_t certificateSize = 0;
    // Where the headers and the last section's data end in the file: what
    // follows is data appended to the image.
    uint64_t imageEnd = 0;
    // Where the optional header's checksum lies in the file.
    uint64_t checksumOffset = 0;
};

// A resource of the image: where its data entry (IMAGE_RESOURCE_DATA_ENTRY)
// lies in the file, and where its bytes lie in the image and in the file.
struct ResourceData {
    uint64_t entryOffset = 0;
    uint32_t address = 0;
    uint32_t size = 0;
    uint64_t fileOffset = 0;
};

// The resource of that type and ID, in the first language it comes in; nothing
// when the image has none whose bytes lie in the file.
std::optional<ResourceData> FindResource(const ByteRange& read, uint32_t type, uint32_t id);

// The resource types that matter here.
constexpr uint32_t kResourceTypeRcData = 10;   // RT_RCDATA
constexpr uint32_t kResourceTypeVersion = 16;  // RT_VERSION
constexpr uint32_t kVersionResourceId = 1;     // VS_VERSION_INFO

// The image's checksum as the system computes it, the checksum field itself
// taken as zero.
uint32_t PeChecksum(std::string_view image, uint64_t checksumOffset);

// The image's headers, or nothing when the bytes are no PE image.
std::optional<PeImage> ReadPeImage(const ByteRange& read);

// A program for 64-bit Windows: x64, or ARM64.
bool Is64BitMachine(uint16_t machine);

// "x86", "x64", "ARM64" or the number of another machine.
std::string MachineName(uint16_t machine);

}  // namespace qs
