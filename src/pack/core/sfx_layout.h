// The single-file package: the small unpacking program, then the package as a
// cabinet, then a trailer that says where the cabinet lies and what its bytes
// add up to. A file that was cut short or damaged on its way is told by its
// trailer before anything of it is unpacked or started.
//
//   stub | zero padding | cabinet | trailer (32 bytes) [| certificate table]
//
// The trailer, little-endian: the cabinet's offset (8 bytes), its size (8), the
// CRC-32 of its bytes (4), 4 zero bytes, then the 8 bytes "QSSFXCAB". The
// padding makes the file a multiple of 8 bytes long, so that a signing tool
// appends its certificate table right after the trailer; the stub finds the
// trailer in front of that table too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/core/lead_bytes.h"
#include "pack/core/pe_image.h"

namespace qs {

constexpr size_t kSfxTrailerSize = 32;
constexpr std::string_view kSfxMagic = "QSSFXCAB";

struct SfxPayload {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
};

// CRC-32 (the one of zip and PNG), carried on over further bytes: start with 0.
uint32_t Crc32(uint32_t crc, const void* data, size_t size);

// The zero bytes between the stub and the cabinet.
size_t SfxPadding(uint64_t stubSize, uint64_t cabinetSize);

std::string EncodeSfxTrailer(const SfxPayload& payload);

// Where the cabinet of a single-file package lies, from its file: nothing when
// the file has no trailer where one belongs, or when the trailer does not fit
// the file (cut short, or damaged). The CRC is not checked here.
std::optional<SfxPayload> FindSfxPayload(const ByteRange& read, uint64_t fileSize);

// The arguments of a command line, as they were written: what follows the
// program's name (quoted or not) and the blanks after it.
std::string_view ArgumentsOf(std::string_view commandLine);

// The stub's arguments (argument 0 its own path) as setup must get them: setup
// runs in the package's folder, so a relative file or folder that "-log" (any
// case) or "-instdir" names, meant from the folder the single file was started
// in, is made full with `fullPath`. Nothing when no argument changes: the
// command line then goes on as it was written.
std::optional<std::vector<std::string>> ArgumentsWithFullPaths(
    const std::vector<std::string>& args,
    const std::function<std::string(const std::string&)>& fullPath);

// Arguments 1 on, joined into a command line that the C runtime splits into
// them again: an argument that is empty or holds a blank, a tab or a quote is
// quoted, with its quotes, and the backslashes before them, escaped.
std::string JoinArguments(const std::vector<std::string>& args);

// Whether a file name from the cabinet may be unpacked into a folder: relative,
// within it, and a name that Windows can hold in every segment, read in the
// ANSI code page given by its lead bytes.
bool IsSafeCabinetName(std::string_view name, const LeadBytes& leadBytes);

}  // namespace qs
