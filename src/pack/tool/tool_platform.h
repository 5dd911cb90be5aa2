// What the publisher tool asks of the system it runs on. Linux and Windows each
// answer it in a file of their own: the cabinet is written with Debian's libgcab
// there and with Windows' own cabinet API (FCI) here.
#pragma once

#include <string>
#include <vector>

namespace qs {

struct CabinetFile {
    std::string path;  // the file on this system
    std::string name;  // its name in the cabinet: relative, "\" between folders
};

// Writes a cabinet of the files, compressed with MSZIP, to a new file at
// `cabinetPath`. Empty on success, else what went wrong.
std::string WriteCabinet(const std::string& cabinetPath, const std::vector<CabinetFile>& files);

// The folder of the running tool, where the files that come with it lie
// (setup.exe, the unpacking stub); empty when it cannot be told.
std::string ToolFolder();

}  // namespace qs
