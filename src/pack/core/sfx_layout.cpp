/*
 * Lays out and finds the cabinet in a single-file package, and prepares what the stub hands on.
 * Writing takes SfxPadding, Crc32 and EncodeSfxTrailer; reading goes through FindSfxPayload, which
 * looks back from the end of the file and accepts a trailer that fits the file. Comparing the CRC
 * is left to the caller. The rest works on text alone: command-line arguments for setup, and a
 * test of the names in a cabinet.
 */
#include "pack/core/sfx_layout.h"

#include <array>

#include "base/core/paths.h"
#include "base/core/file_names.h"
#include "base/core/startup_args.h"
#include "base/core/text.h"

namespace qs {
namespace {

constexpr size_t kSfxAlignment = 8;
// A signing tool pads the file to 8 bytes before its certificate table.
constexpr size_t kMaxSignaturePadding = 7;

// The CRC is taken eight bytes at a time ("slicing by 8"): table k gives the
// CRC of a byte followed by k zero bytes. The stub checks the whole cabinet
// before it unpacks anything, and byte by byte that check took as long as a
// tenth of the unpacking.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

const CrcTables& CrcTable() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        // Table k carries table k - 1 on over one more zero byte, so the tables are filled in
        // rising order.
        for (size_t k = 1; k < t.size(); ++k)
            for (uint32_t n = 0; n < 256; ++n)
                t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
        return t;
    }();
    return tables;
}

void PutLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The caller makes sure that the bytes lie within the text. The cast to unsigned keeps a byte over
// 127 from spreading its sign into the value.
uint64_t GetLe(std::string_view in, size_t at, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<size_t>(i)]);
    return value;
}

}  // namespace

// The inversion at the start undoes the one at the end of the call before, so two calls over two
// pieces give the CRC of the whole. A size of 0 returns the value as it was.
uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
    const CrcTables& t = CrcTable();
    const auto* bytes = static_cast<const unsigned char*>(data);
    crc = ~crc;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        // The old CRC goes into the first four bytes. The first of the eight has seven bytes after
        // it and so takes table 7; the last takes table 0.
        const uint32_t low = crc ^ (uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 |
                                    uint32_t{bytes[i + 2]} << 16 | uint32_t{bytes[i + 3]} << 24);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^
              t[4][low >> 24] ^ t[3][bytes[i + 4]] ^ t[2][bytes[i + 5]] ^ t[1][bytes[i + 6]] ^
              t[0][bytes[i + 7]];
    }
    for (; i < size; ++i) crc = t[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// A stub of 1001 bytes, a cabinet of 500 and the trailer of 32 make 1533, which is 5 over a
// multiple of 8: 3 bytes bring it to 1536. The outer remainder turns 8 into 0 for a sum that fits
// already.
size_t SfxPadding(uint64_t stubSize, uint64_t cabinetSize) {
    return static_cast<size_t>(
        (kSfxAlignment - (stubSize + cabinetSize + kSfxTrailerSize) % kSfxAlignment) %
        kSfxAlignment);
}

std::string EncodeSfxTrailer(const SfxPayload& payload) {
    std::string trailer;
    PutLe(trailer, payload.offset, 8);
    PutLe(trailer, payload.size, 8);
    PutLe(trailer, payload.crc, 4);
    PutLe(trailer, 0, 4);
    trailer += kSfxMagic;
    return trailer;
}

std::optional<SfxPayload> FindSfxPayload(const ByteRange& read, uint64_t fileSize) {
    std::optional<PeImage> stub = ReadPeImage(read);
    if (!stub) return std::nullopt;
    uint64_t end = fileSize;
    // A certificate table counts when it ends just where the file does; otherwise the trailer is
    // sought at the file's end.
    if (stub->certificateSize != 0 &&
        uint64_t{stub->certificateOffset} + stub->certificateSize == fileSize) {
        end = stub->certificateOffset;
    }
    const uint64_t tailSize = kSfxTrailerSize + kMaxSignaturePadding;
    const uint64_t start = end > tailSize ? end - tailSize : 0;
    std::string tail = read(start, static_cast<size_t>(end - start));
    if (tail.size() != end - start) return std::nullopt;
    // Takes off the signing tool's padding. The trailer ends in a letter, so the loop cannot eat
    // into it.
    for (size_t i = 0; i < kMaxSignaturePadding && !tail.empty() && tail.back() == '\0'; ++i)
        tail.pop_back();
    if (tail.size() < kSfxTrailerSize) return std::nullopt;
    std::string_view trailer = std::string_view(tail).substr(tail.size() - kSfxTrailerSize);
    if (trailer.substr(kSfxTrailerSize - kSfxMagic.size()) != kSfxMagic) return std::nullopt;
    const uint64_t trailerOffset = start + tail.size() - kSfxTrailerSize;

    SfxPayload payload;
    payload.offset = GetLe(trailer, 0, 8);
    payload.size = GetLe(trailer, 8, 8);
    payload.crc = static_cast<uint32_t>(GetLe(trailer, 16, 4));
    // The cabinet must start behind the stub's image and end right at the trailer. The subtraction
    // follows the test that keeps it from wrapping; a sum of offset and size could overflow.
    if (payload.size == 0 || payload.offset < stub->imageEnd || payload.offset > trailerOffset ||
        trailerOffset - payload.offset != payload.size) {
        return std::nullopt;
    }
    return payload;
}

std::string_view ArgumentsOf(std::string_view commandLine) {
    size_t end;
    if (!commandLine.empty() && commandLine.front() == '"') {
        end = commandLine.find('"', 1);
        // Without a closing quote the whole line is the program's name, and no arguments are left.
        end = end == std::string_view::npos ? commandLine.size() : end + 1;
    } else {
        end = commandLine.find_first_of(" \t");
        if (end == std::string_view::npos) end = commandLine.size();
    }
    std::string_view rest = commandLine.substr(end);
    size_t first = rest.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view{} : rest.substr(first);
}

std::optional<std::vector<std::string>> ArgumentsWithFullPaths(
    const std::vector<std::string>& args,
    const std::function<std::string(const std::string&)>& fullPath) {
    std::vector<std::string> resolved = args;
    bool changed = false;
    // A switch that comes last has no value and is passed over.
    for (size_t i = 1; i + 1 < resolved.size(); ++i) {
        const bool names = EqualsIgnoreCase(resolved[i], "-log") || resolved[i] == "-instdir";
        if (!names || !IsRelativePath(resolved[i + 1])) continue;
        const std::string full = fullPath(resolved[i + 1]);
        if (full.empty() || full == resolved[i + 1]) continue;
        resolved[i + 1] = full;
        changed = true;
    }
    if (!changed) return std::nullopt;
    return resolved;
}

std::string JoinArguments(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 1; i < args.size(); ++i) {
        if (i > 1) line += ' ';
        line += QuoteForCommandLine(args[i]);
    }
    return line;
}

bool IsSafeCabinetName(std::string_view name, const LeadBytes& leadBytes) {
    // Inside whether its bytes are read as characters or one by one, and every
    // segment a name of its own. Cabinets separate folders with "\" only: a "/"
    // (never the second byte of a character) is refused.
    if (name.empty() || name.find('/') != std::string_view::npos ||
        !StaysInsideFolder(name, leadBytes)) {
        return false;
    }
    // For sub\a.dll this tests a.dll, then sub.
    while (true) {
        const size_t last = LastSeparator(name, leadBytes);
        const std::string_view segment =
            last == std::string_view::npos ? name : name.substr(last + 1);
        if (segment == "." || segment == ".." || !WhyNotAWindowsName(segment, leadBytes).empty())
            return false;
        if (last == std::string_view::npos) return true;
        name = name.substr(0, last);
    }
}

}  // namespace qs
