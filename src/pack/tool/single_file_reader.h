// Reading back what a single file (qspack sfx) holds: Linux and Windows each
// answer it in a file of their own, as they write the cabinet (libgcab there,
// Windows' own cabinet API here).
#pragma once

#include <optional>
#include <string>

namespace qs {

// The bytes of the package's file of that name (letter case aside), from the
// cabinet of the single file at `path`. Nothing when the file is no whole
// single file (its trailer or CRC-32 do not fit), or its package has no such
// file; `error` then says why.
std::optional<std::string> ReadFromSingleFile(const std::string& path, const std::string& name,
                                              std::string& error);

}  // namespace qs
