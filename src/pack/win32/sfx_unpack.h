// Unpacking the cabinet of a single-file package with Windows' own cabinet API
// (FDI of cabinet.dll, loaded from the system folder by its full path).
#pragma once

#include <windows.h>

#include <string>

#include "pack/core/sfx_layout.h"

namespace qs {

enum class UnpackResult {
    Unpacked,
    Damaged,      // not a whole, sound package: its bytes, names or cabinet are wrong
    CannotWrite,  // the folder could not take the files: no room, no rights, no cabinet API
    PathTooLong   // a file's path in the folder would be longer than a path buffer
};

// Where the file's cabinet lies, when its trailer is sound and the cabinet's
// bytes add up to the trailer's CRC. `file` is the single file, open for
// reading.
std::optional<SfxPayload> VerifiedPayload(HANDLE file);

// Unpacks every file of the cabinet into the folder (which exists and is
// empty), making the sub-folders its names need. A name that would reach
// outside the folder, or that Windows cannot hold, makes the package damaged;
// nothing is unpacked outside the folder.
UnpackResult UnpackCabinet(HANDLE file, const SfxPayload& payload, const std::string& folder);

}  // namespace qs
