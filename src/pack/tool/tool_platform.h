// What the publisher tool asks of the system it runs on. Linux and Windows each
// answer it in a file of their own: the cabinet is written with Debian's libgcab
// there and with Windows' own cabinet API (FCI) here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qs {

class OutputFolder;
class PackageTree;

struct CabinetFile {
    // Where it lies below the package folder, as this system's disk names it.
    std::filesystem::path relative;
    // Its name in the package, "\" between folders, in the Windows code page
    // that the package's script is written in.
    std::string name;
};

// A name from this system's disk in the Windows code page that setup will read
// the package's names in (1252, 932, ...): what a file search on that Windows
// returns for it. Nothing when the code page has no character for part of it.
std::optional<std::string> NameInCodePage(const std::filesystem::path& name, int codePage);

// Text whose names are in the code page's bytes, as UTF-8: what JSON must be
// written in. A byte that the code page does not decode becomes U+FFFD.
std::string Utf8FromCodePage(const std::string& text, int codePage);

// Writes a cabinet of the package's files, compressed with MSZIP, as the new
// file `cabinet` of the output folder. Each file is read as itself
// (PackageTree::OpenFile: never through a link) and stored with its own time of
// last writing, or `latest` (seconds since 1970, UTC) when that is earlier.
// Empty on success, else what went wrong. A name beyond ASCII is stored as the
// cabinet format allows: in UTF-8, marked so, or in the code page.
std::string WriteCabinet(const PackageTree& tree, const std::vector<CabinetFile>& files,
                         const std::optional<int64_t>& latest, OutputFolder& folder,
                         const std::filesystem::path& cabinet);

// A cabinet's offsets and sizes are 32-bit, and its signed ones 31.
constexpr uint64_t kMaxCabinetBytes = 0x7FFFFFFF;

// The folder of the running tool, where the files that come with it lie
// (setup.exe, the unpacking stub); empty when it cannot be told.
std::string ToolFolder();

// Unpacks the package of a single file that qspack made into the folder, which
// exists and is empty: its trailer and CRC are checked first, and no name of
// its cabinet may reach outside the folder. Empty on success, else what went
// wrong.
std::string UnpackSingleFile(const std::filesystem::path& file,
                             const std::filesystem::path& folder);

}  // namespace qs
