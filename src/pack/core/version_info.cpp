/*
 * Reads version information from a Windows program, builds it anew and writes it into a program's
 * image. ParseVersionInfo and EncodeVersionInfo are the two directions over the same tree of
 * blocks, with VersionInfo in between; ReadVersionInfo finds the tree in a file first.
 * StampVersionInfo takes an encoded block, puts it into room kept in the image and points the
 * version resource there. Parsing keeps the two fixed versions and the strings of one table, so
 * further tables and translations do not survive parsing and encoding.
 */
#include "pack/core/version_info.h"

#include <algorithm>

namespace qs {
namespace {

constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint32_t kFixedStructVersion = 0x00010000;
// The 13 DWORDs that EncodeVersionInfo appends: 13 times 4 is 52.
constexpr size_t kFixedInfoSize = 52;
constexpr uint32_t kFileFlagsMask = 0x3F;         // VS_FFI_FILEFLAGSMASK
constexpr uint32_t kFileOsNtWindows32 = 0x40004;  // VOS_NT_WINDOWS32
constexpr uint32_t kFileTypeApp = 1;              // VFT_APP
// US English, Unicode: the string table's key and the translation naming it.
constexpr char16_t kStringTableKey[] = u"040904B0";
constexpr uint16_t kLanguage = 0x0409;
// 1200 is 04B0 in hexadecimal: with 0409 it makes up the key above, so the three change together.
constexpr uint16_t kCodePageUnicode = 1200;

uint16_t Word(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t Dword(std::string_view bytes, size_t at) {
    return static_cast<uint32_t>(Word(bytes, at)) | static_cast<uint32_t>(Word(bytes, at + 2))
                                                        << 16;
}

void PutWord(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void PutDword(std::string& bytes, size_t at, uint32_t value) {
    PutWord(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
    PutWord(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

void AppendDword(std::string& bytes, uint32_t value) {
    bytes.append(4, '\0');
    PutDword(bytes, bytes.size() - 4, value);
}

size_t Aligned(size_t at) {
    return (at + 3) & ~size_t{3};
}

// One block of the tree: a length, the length of its value, its type (1 for
// text), a key in UTF-16, its value and its child blocks, each on a DWORD
// boundary of the resource.
struct Block {
    std::u16string key;
    // The value and the children are views into the bytes given to ReadBlock and last as long as
    // those; the key is a copy.
    std::string_view value;  // up to the first child
    std::vector<std::string_view> children;
};

// UTF-16 text up to its NUL or the end of the bytes, and where it ends.
std::u16string Text(std::string_view bytes, size_t at, size_t& end) {
    std::u16string text;
    for (end = at; end + 1 < bytes.size(); end += 2) {
        const char16_t c = Word(bytes, end);
        if (c == 0) {
            end += 2;
            return text;
        }
        text += c;
    }
    end = bytes.size();
    return text;
}

// Gives nothing when the header does not fit. A child with a bad length ends the list, and the
// children before it are kept.
std::optional<Block> ReadBlock(std::string_view bytes, bool fixedValue) {
    if (bytes.size() < 6) return std::nullopt;
    const size_t length = Word(bytes, 0);
    if (length < 6 || length > bytes.size()) return std::nullopt;
    // Cut to the block's own length, so that a value without its NUL cannot run into the next
    // block.
    bytes = bytes.substr(0, length);
    Block block;
    size_t end = 0;
    block.key = Text(bytes, 6, end);
    const size_t valueAt = Aligned(end);
    if (valueAt > bytes.size()) return block;
    // The root's value is its fixed information, counted in bytes; a text
    // value runs to its NUL, whatever its length says in words or bytes.
    size_t valueEnd = valueAt;
    if (fixedValue) {
        valueEnd = std::min(bytes.size(), valueAt + Word(bytes, 2));
    } else if (Word(bytes, 2) != 0) {
        Text(bytes, valueAt, valueEnd);
    }
    block.value = bytes.substr(valueAt, valueEnd - valueAt);
    for (size_t at = Aligned(valueEnd); at + 6 <= bytes.size();) {
        const size_t childLength = Word(bytes, at);
        // A length of 0 would leave the position where it is and never end the loop.
        if (childLength < 6 || at + childLength > bytes.size()) break;
        block.children.push_back(bytes.substr(at, childLength));
        at = Aligned(at + childLength);
    }
    return block;
}

std::string Utf16Bytes(std::u16string_view text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    bytes.append(2, '\0');
    return bytes;
}

// A block: header, key, its value on a DWORD boundary and its children, each on
// one too. `valueLength` is counted as the block's type wants it.
std::string EncodeBlock(std::u16string_view key, uint16_t type, uint16_t valueLength,
                        std::string_view value, const std::vector<std::string>& children) {
    // The header is filled in at the end, when the length is known. For Translation it takes 6
    // bytes, the key 22 and its NUL 2, which makes 30; padding goes to 32, and the value of 4 ends
    // the block at 36.
    std::string bytes(6, '\0');
    bytes += Utf16Bytes(key);
    bytes.resize(Aligned(bytes.size()), '\0');
    bytes += value;
    for (const std::string& child : children) {
        // Padded before a child, not after: a block's length does not count the padding behind it,
        // and ReadBlock aligns the same way to find the next one.
        bytes.resize(Aligned(bytes.size()), '\0');
        bytes += child;
    }
    PutWord(bytes, 0, static_cast<uint16_t>(bytes.size()));
    PutWord(bytes, 2, valueLength);
    PutWord(bytes, 4, type);
    return bytes;
}

// Version 6.2 gives 0x00060002; FromParts takes the halves apart again.
uint32_t High(const ProductVersion& v) {
    return (v.major & 0xFFFF) << 16 | (v.minor & 0xFFFF);
}
uint32_t Low(const ProductVersion& v) {
    return (v.build & 0xFFFF) << 16 | (v.revision & 0xFFFF);
}
ProductVersion FromParts(uint32_t high, uint32_t low) {
    return {high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF};
}

}  // namespace

std::optional<std::u16string> VersionInfo::String(std::u16string_view name) const {
    for (const auto& [key, value] : strings) {
        if (key == name) return value;
    }
    return std::nullopt;
}

void VersionInfo::Set(std::u16string_view name, std::u16string value) {
    // A replaced string keeps its place, and a new one goes to the end; EncodeVersionInfo writes
    // the strings in this order.
    for (auto& [key, existing] : strings) {
        if (key == name) {
            existing = std::move(value);
            return;
        }
    }
    strings.emplace_back(std::u16string(name), std::move(value));
}

std::optional<VersionInfo> ParseVersionInfo(std::string_view bytes) {
    std::optional<Block> root = ReadBlock(bytes, true);
    // The size is tested before the signature and the versions are read, as Dword does not check
    // its range.
    if (!root || root->key != u"VS_VERSION_INFO" || root->value.size() < kFixedInfoSize ||
        Dword(root->value, 0) != kFixedSignature) {
        return std::nullopt;
    }
    VersionInfo info;
    info.fileVersion = FromParts(Dword(root->value, 8), Dword(root->value, 12));
    info.productVersion = FromParts(Dword(root->value, 16), Dword(root->value, 20));
    for (std::string_view child : root->children) {
        std::optional<Block> file = ReadBlock(child, false);
        if (!file || file->key != u"StringFileInfo" || file->children.empty()) continue;
        std::optional<Block> table = ReadBlock(file->children.front(), false);
        if (!table) continue;
        for (std::string_view entry : table->children) {
            std::optional<Block> value = ReadBlock(entry, false);
            if (!value) continue;
            size_t end = 0;
            // Text stops at the NUL, which is not kept; a string without a value comes out empty.
            info.strings.emplace_back(value->key, Text(value->value, 0, end));
        }
        break;
    }
    return info;
}

std::string EncodeVersionInfo(const VersionInfo& info) {
    std::string fixed;
    for (uint32_t value :
         {kFixedSignature, kFixedStructVersion, High(info.fileVersion), Low(info.fileVersion),
          High(info.productVersion), Low(info.productVersion), kFileFlagsMask, uint32_t{0},
          kFileOsNtWindows32, kFileTypeApp, uint32_t{0}, uint32_t{0}, uint32_t{0}}) {
        AppendDword(fixed, value);
    }
    std::vector<std::string> strings;
    for (const auto& [key, value] : info.strings) {
        // A text's length counts UTF-16 units with the NUL, not bytes: the text 1.0 counts 4,
        // though it takes 8 bytes.
        strings.push_back(
            EncodeBlock(key, 1, static_cast<uint16_t>(value.size() + 1), Utf16Bytes(value), {}));
    }
    std::string translation;
    // The language is the low word, so the bytes are 09 04 B0 04.
    AppendDword(translation, uint32_t{kCodePageUnicode} << 16 | kLanguage);
    const std::string table = EncodeBlock(kStringTableKey, 1, 0, {}, strings);
    const std::string fileInfo = EncodeBlock(u"StringFileInfo", 1, 0, {}, {table});
    const std::string var = EncodeBlock(u"Translation", 0, 4, translation, {});
    const std::string varInfo = EncodeBlock(u"VarFileInfo", 1, 0, {}, {var});
    return EncodeBlock(u"VS_VERSION_INFO", 0, static_cast<uint16_t>(fixed.size()), fixed,
                       {fileInfo, varInfo});
}

std::optional<VersionInfo> ReadVersionInfo(const ByteRange& read) {
    std::optional<ResourceData> resource =
        FindResource(read, kResourceTypeVersion, kVersionResourceId);
    if (!resource) return std::nullopt;
    const std::string bytes = read(resource->fileOffset, resource->size);
    if (bytes.size() != resource->size) return std::nullopt;
    return ParseVersionInfo(bytes);
}

std::u16string VersionText(const ProductVersion& version) {
    std::u16string text;
    for (uint32_t part : {version.major, version.minor, version.build, version.revision}) {
        if (!text.empty()) text += u'.';
        for (char c : std::to_string(part)) text += static_cast<char16_t>(c);
    }
    return text;
}

// Returns an empty text on success, or else what is wrong, worded to follow the program's name.
// The tests come before the first write, so a refused image is unchanged.
std::string StampVersionInfo(std::string& image, const std::string& block) {
    const ByteRange read = [&image](uint64_t offset, size_t count) {
        // substr throws for an offset past the end, so that case gives no bytes instead.
        return offset >= image.size() ? std::string() : image.substr(offset, count);
    };
    std::optional<PeImage> pe = ReadPeImage(read);
    if (!pe) return "is no Windows program";
    std::optional<ResourceData> version =
        FindResource(read, kResourceTypeVersion, kVersionResourceId);
    if (!version) return "has no version information to replace";
    std::optional<ResourceData> room = FindResource(read, kResourceTypeRcData, kVersionRoomId);
    if (!room)
        return "keeps no room for the product's version information (a stub of another build)";
    if (block.size() > room->size) {
        return "keeps " + std::to_string(room->size) +
               " bytes for the product's version information, which takes " +
               std::to_string(block.size()) + " (shorten the product's name or maker)";
    }
    // Filled up with zeros to the size of the room, so that the image keeps its length and the
    // offsets found above stay right.
    std::string data = block;
    data.resize(room->size, '\0');
    image.replace(room->fileOffset, room->size, data);
    // The entry takes the address in the loaded image, not the offset in the file, then the size
    // of the block without its zeros. The old version data stays in the image, but the entry no
    // longer points to it. The checksum covers these bytes and so comes last.
    PutDword(image, version->entryOffset, room->address);
    PutDword(image, version->entryOffset + 4, static_cast<uint32_t>(block.size()));
    // A checksum of 0 is one that nobody set; one that was set is kept right.
    if (Dword(image, pe->checksumOffset) != 0)
        PutDword(image, pe->checksumOffset, PeChecksum(image, pe->checksumOffset));
    return {};
}

}  // namespace qs
