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

struct CabinetFile {
    std::filesystem::path path;  // the file on this system
    // Its time of last writing as the cabinet stores it (seconds since 1970,
    // UTC); nothing for the file's own.
    std::optional<int64_t> time;
    // Its name in the package, "\" between folders, in the Windows code page
    // that the package's script is written in.
    std::string name;
    // Its name on this system's disk, relative to the package folder.
    std::filesystem::path diskName;
};

// A name from this system's disk in the Windows code page that setup will read
// the package's names in (1252, 932, ...): what a file search on that Windows
// returns for it. Nothing when the code page has no character for part of it.
std::optional<std::string> NameInCodePage(const std::filesystem::path& name, int codePage);

// Text whose names are in the code page's bytes, as UTF-8: what JSON must be
// written in. A byte that the code page does not decode becomes U+FFFD.
std::string Utf8FromCodePage(const std::string& text, int codePage);

// Writes a cabinet of the files, compressed with MSZIP, to a new file at
// `cabinetPath`. Empty on success, else what went wrong. A name beyond ASCII is
// stored as the cabinet format allows: in UTF-8, marked so, or in the code page.
std::string WriteCabinet(const std::string& cabinetPath, const std::vector<CabinetFile>& files);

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
