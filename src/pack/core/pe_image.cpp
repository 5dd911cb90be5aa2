#include "pack/core/pe_image.h"

#include <cstdio>
#include <tuple>
#include <vector>

namespace qs {
namespace {

constexpr uint16_t kImageFileDll = 0x2000;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kSecurityDirectory = 4;
// The headers of a real image lie well inside this; a larger offset is no image.
constexpr uint32_t kMaxHeaderOffset = 1u << 20;
constexpr uint16_t kMaxSections = 96;
// Resource directories nest three deep and list a few entries; a table that
// claims more is read only this far.
constexpr uint32_t kMaxDirectoryEntries = 4096;
// VS_VERSIONINFO: three WORDs, the key "VS_VERSION_INFO" in UTF-16 with its
// terminating zero (32 bytes), padding to a DWORD boundary, then the fixed file
// information of 13 DWORDs.
constexpr size_t kFixedInfoOffset = 40;
constexpr size_t kFixedInfoSize = 52;

uint16_t Word(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t Dword(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(Word(bytes, at)) | static_cast<uint32_t>(Word(bytes, at + 2))
                                                        << 16;
}

struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawOffset;
};

class Image {
  public:
    explicit Image(const ByteRange& read) : read_(read) {}

    // Exactly `count` bytes from `offset`, or nothing.
    std::optional<std::string> Bytes(uint64_t offset, size_t count) const {
        std::string bytes = read_(offset, count);
        if (bytes.size() != count) return std::nullopt;
        return bytes;
    }

    // The file offset of an address of the image, when a section's data holds
    // `count` bytes there.
    std::optional<uint64_t> FileOffset(uint32_t address, uint32_t count) const {
        for (const Section& s : sections_) {
            uint64_t start = s.virtualAddress;
            if (address < start) continue;
            uint64_t within = address - start;
            if (within + count <= s.rawSize) return s.rawOffset + within;
        }
        return std::nullopt;
    }

    std::vector<Section> sections_;

  private:
    const ByteRange& read_;
};

// The entry of a resource directory with the given ID, or its first entry when
// `id` is nothing: the offset that the entry holds, relative to the resource
// section, with its high bit telling a sub-directory.
std::optional<uint32_t> DirectoryEntry(const Image& image, uint64_t resources, uint32_t directory,
                                       std::optional<uint32_t> id) {
    std::optional<std::string> header = image.Bytes(resources + directory, 16);
    if (!header) return std::nullopt;
    uint32_t named = Word(*header, 12);
    uint32_t total = named + Word(*header, 14);
    if (total > kMaxDirectoryEntries) total = kMaxDirectoryEntries;
    std::optional<std::string> entries = image.Bytes(resources + directory + 16, total * 8u);
    if (!entries) return std::nullopt;
    for (uint32_t i = 0; i < total; ++i) {
        uint32_t name = Dword(*entries, i * 8);
        uint32_t offset = Dword(*entries, i * 8 + 4);
        if (!id) return offset;
        // IDs follow the named entries; a named entry has its high bit set.
        if (i >= named && (name & 0x80000000u) == 0 && name == *id) return offset;
    }
    return std::nullopt;
}

// The data entry of a resource (type, ID, first language) and where its data
// lies in the file.
std::optional<ResourceData> FindResourceIn(const Image& image, uint32_t resourceAddress,
                                           uint32_t resourceSize, uint32_t type, uint32_t id) {
    if (resourceAddress == 0 || resourceSize == 0) return std::nullopt;
    std::optional<uint64_t> resources = image.FileOffset(resourceAddress, 16);
    if (!resources) return std::nullopt;
    constexpr uint32_t kSubdirectory = 0x80000000u;
    std::optional<uint32_t> typeEntry = DirectoryEntry(image, *resources, 0, type);
    if (!typeEntry || !(*typeEntry & kSubdirectory)) return std::nullopt;
    std::optional<uint32_t> name =
        DirectoryEntry(image, *resources, *typeEntry & ~kSubdirectory, id);
    if (!name || !(*name & kSubdirectory)) return std::nullopt;
    // The system takes the language it prefers; these resources come in one.
    std::optional<uint32_t> language =
        DirectoryEntry(image, *resources, *name & ~kSubdirectory, std::nullopt);
    if (!language || (*language & kSubdirectory)) return std::nullopt;
    std::optional<std::string> data = image.Bytes(*resources + *language, 16);
    if (!data) return std::nullopt;
    ResourceData found{*resources + *language, Dword(*data, 0), Dword(*data, 4), 0};
    std::optional<uint64_t> bytes = image.FileOffset(found.address, found.size);
    if (!bytes) return std::nullopt;
    found.fileOffset = *bytes;
    return found;
}

std::optional<ProductVersion> ReadVersion(const Image& image, uint32_t resourceAddress,
                                          uint32_t resourceSize) {
    std::optional<ResourceData> resource = FindResourceIn(image, resourceAddress, resourceSize,
                                                          kResourceTypeVersion, kVersionResourceId);
    if (!resource || resource->size < kFixedInfoOffset + kFixedInfoSize) return std::nullopt;
    std::optional<std::string> info =
        image.Bytes(resource->fileOffset, kFixedInfoOffset + kFixedInfoSize);
    if (!info) return std::nullopt;
    // The root block's value is the fixed information; the system hands it out
    // only when the block says it holds one of full size.
    if (Word(*info, 2) < kFixedInfoSize) return std::nullopt;
    uint32_t versionMs = Dword(*info, kFixedInfoOffset + 8);
    uint32_t versionLs = Dword(*info, kFixedInfoOffset + 12);
    ProductVersion version;
    version.major = versionMs >> 16;
    version.minor = versionMs & 0xFFFF;
    version.build = versionLs >> 16;
    version.revision = versionLs & 0xFFFF;
    return version;
}

// The headers of the image, with its sections, and where its resources lie.
struct Headers {
    PeImage pe;
    uint32_t resourceAddress = 0;
    uint32_t resourceSize = 0;
};

std::optional<Headers> ReadHeaders(Image& image) {
    std::optional<std::string> dos = image.Bytes(0, 64);
    if (!dos || (*dos)[0] != 'M' || (*dos)[1] != 'Z') return std::nullopt;
    uint32_t peOffset = Dword(*dos, 0x3C);
    if (peOffset > kMaxHeaderOffset) return std::nullopt;
    std::optional<std::string> coff = image.Bytes(peOffset, 24);
    if (!coff || coff->compare(0, 4, std::string("PE\0\0", 4)) != 0) return std::nullopt;

    Headers headers;
    PeImage& pe = headers.pe;
    pe.machine = Word(*coff, 4);
    uint16_t sectionCount = Word(*coff, 6);
    uint16_t optionalSize = Word(*coff, 20);
    pe.library = (Word(*coff, 22) & kImageFileDll) != 0;
    if (sectionCount > kMaxSections) return std::nullopt;

    std::optional<std::string> optional = image.Bytes(peOffset + 24, optionalSize);
    if (!optional || optionalSize < 2) return std::nullopt;
    uint16_t magic = Word(*optional, 0);
    if (magic != kMagicPe32 && magic != kMagicPe32Plus) return std::nullopt;
    pe.pe32Plus = magic == kMagicPe32Plus;
    const size_t directoryCountAt = pe.pe32Plus ? 108 : 92;
    if (optionalSize < directoryCountAt + 4) return std::nullopt;
    pe.subsystem = Word(*optional, 68);
    pe.checksumOffset = peOffset + 24 + 64;
    uint32_t headersSize = Dword(*optional, 60);
    uint32_t directoryCount = Dword(*optional, directoryCountAt);
    auto directory = [&](uint32_t index) -> std::pair<uint32_t, uint32_t> {
        size_t at = directoryCountAt + 4 + index * 8;
        if (index >= directoryCount || at + 8 > optionalSize) return {0, 0};
        return {Dword(*optional, at), Dword(*optional, at + 4)};
    };

    std::optional<std::string> table =
        image.Bytes(peOffset + 24 + uint64_t{optionalSize}, sectionCount * 40u);
    if (!table) return std::nullopt;
    pe.imageEnd = headersSize;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        Section s = {Dword(*table, i * 40 + 12), Dword(*table, i * 40 + 8),
                     Dword(*table, i * 40 + 16), Dword(*table, i * 40 + 20)};
        image.sections_.push_back(s);
        if (s.rawSize != 0 && uint64_t{s.rawOffset} + s.rawSize > pe.imageEnd)
            pe.imageEnd = uint64_t{s.rawOffset} + s.rawSize;
    }
    std::tie(headers.resourceAddress, headers.resourceSize) = directory(kResourceDirectory);
    std::tie(pe.certificateOffset, pe.certificateSize) = directory(kSecurityDirectory);
    return headers;
}

}  // namespace

std::optional<PeImage> ReadPeImage(const ByteRange& read) {
    Image image(read);
    std::optional<Headers> headers = ReadHeaders(image);
    if (!headers) return std::nullopt;
    headers->pe.fileVersion = ReadVersion(image, headers->resourceAddress, headers->resourceSize);
    return headers->pe;
}

std::optional<ResourceData> FindResource(const ByteRange& read, uint32_t type, uint32_t id) {
    Image image(read);
    std::optional<Headers> headers = ReadHeaders(image);
    if (!headers) return std::nullopt;
    return FindResourceIn(image, headers->resourceAddress, headers->resourceSize, type, id);
}

uint32_t PeChecksum(std::string_view image, uint64_t checksumOffset) {
    // The sum of the file's 16-bit words with the carries folded back in,
    // then the file's length added.
    uint64_t sum = 0;
    for (size_t at = 0; at < image.size(); at += 2) {
        if (at >= checksumOffset && at < checksumOffset + 4) continue;
        uint32_t word = static_cast<unsigned char>(image[at]);
        if (at + 1 < image.size())
            word |= static_cast<uint32_t>(static_cast<unsigned char>(image[at + 1])) << 8;
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + image.size());
}

bool Is64BitMachine(uint16_t machine) {
    return machine == kMachineAmd64 || machine == kMachineArm64;
}

std::string MachineName(uint16_t machine) {
    switch (machine) {
        case kMachineI386:
            return "x86";
        case kMachineAmd64:
            return "x64";
        case kMachineArm64:
            return "ARM64";
        default: {
            char text[16];
            std::snprintf(text, sizeof text, "0x%04X", machine);
            return text;
        }
    }
}

}  // namespace qs
