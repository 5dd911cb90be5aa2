// The path rules of the core as the Win32 side calls them: with the lead bytes
// of the ANSI code page, in which every narrow path of the program is written.
#pragma once

#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"
#include "base/core/paths.h"

namespace qs {

// The lead bytes of the ANSI code page, asked of the system once.
const LeadBytes& AnsiLeadBytes();

inline std::string JoinPath(std::string_view folder, std::string_view name) {
    return JoinPath(folder, name, AnsiLeadBytes());
}

inline std::string GetParentFolder(std::string_view path) {
    return GetParentFolder(path, AnsiLeadBytes());
}

inline std::string DriveAndDirectory(std::string_view path) {
    return DriveAndDirectory(path, AnsiLeadBytes());
}

inline bool FitsPathBuffer(std::string_view path) {
    return FitsPathBuffer(path, AnsiLeadBytes());
}

}  // namespace qs
