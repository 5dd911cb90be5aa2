// Path rules shared by every subsystem. Paths are narrow strings in the ANSI
// code page; "\" and "/" both separate folders where the Windows API takes
// either. A double-byte character can end in the byte of "\", so every rule here
// reads paths character by character, by the code page's lead bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"

namespace qs {

// The longest path the program builds, in characters (its buffers hold 260
// with the terminating zero): bytes in an ANSI code page, as its buffers have
// always counted them, and UTF-16 units in UTF-8, as Windows counts them.
constexpr size_t kMaxPathLength = 259;

// The length of a path as kMaxPathLength counts it.
size_t PathLength(std::string_view path, const LeadBytes& leadBytes);

// A path longer than that is refused rather than shortened: a shortened path
// would name another file.
inline bool FitsPathBuffer(std::string_view path, const LeadBytes& leadBytes) {
    return PathLength(path, leadBytes) <= kMaxPathLength;
}

// The characters that separate folders.
constexpr std::string_view kSeparators = "\\/";

// Whether the last character of the path is a "\" or "/".
bool EndsWithSeparator(std::string_view path, const LeadBytes& leadBytes);

// The path without one "\" or "/" at its end, when it ends in one.
std::string_view WithoutTrailingSeparator(std::string_view path, const LeadBytes& leadBytes);

// Whether a path is taken from the current folder: it names no drive and does
// not begin at a root (Logs\setup.log, ..\x). C: and C:x name a drive and
// are not, nor \x or \\server\share.
bool IsRelativePath(std::string_view path);

// The drive and folder part of a path, as the C runtime's _splitpath splits it,
// with its trailing separator: C:\Program Files\Quillshot 6\QshUnInst.exe gives
// C:\Program Files\Quillshot 6\ .
std::string DriveAndDirectory(std::string_view path, const LeadBytes& leadBytes);

// folder + "\" + name, without the "\" when the folder already ends in "\" or
// "/". An empty folder gives a path that begins with "\".
std::string JoinPath(std::string_view folder, std::string_view name, const LeadBytes& leadBytes);

// The parent folder: one trailing "\" is dropped, then what stands before the
// last "\" is kept. Empty when the path is empty, has no "\", or has its last
// one at the first position. Only "\" counts here.
std::string GetParentFolder(std::string_view path, const LeadBytes& leadBytes);

// A full path, as the system makes one, parted into the folder that holds its
// entry and the entry's name. The folder is spelt as it is opened: a drive's
// root (C:\) and a share's (\\server\share\) keep their separator, any other
// folder has none. Nothing for a path that names no file of a drive or a share
// (a device, \\.\..., or a name past the system's rules, \\?\...), that
// names a root, or that ends in a separator. Only "\" separates here. The
// root that the folder lies in comes too, spelt as the folder begins.
struct EntryInFolder {
    std::string root;
    std::string folder;
    std::string name;
};
std::optional<EntryInFolder> SplitFullPath(std::string_view full, const LeadBytes& leadBytes);

// Whether a name from a script or log line, taken relative to a folder, stays
// inside that folder: not absolute, no drive or stream (":"), and no ".." that
// climbs above the folder. A name with a segment of nothing but dots and blanks
// (other than "." and "..") is refused too, since Windows trims such segments
// in ways that differ between its functions. The name must stay inside whether
// its bytes are read as characters of the code page or one by one.
bool StaysInsideFolder(std::string_view relative, const LeadBytes& leadBytes);

}  // namespace qs
