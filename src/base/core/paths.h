// Path rules shared by every subsystem. Paths are narrow strings in the ANSI
// code page; "\" and "/" both separate folders where the Windows API takes
// either.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// The longest path the program builds, in characters (its buffers hold 260
// bytes with the terminating zero).
constexpr size_t kMaxPathLength = 259;

// A path longer than that is refused rather than shortened: a shortened path
// would name another file.
inline bool FitsPathBuffer(std::string_view path) {
    return path.size() <= kMaxPathLength;
}

// The drive and folder part of a path, as the C runtime's _splitpath splits it,
// with its trailing separator: C:\Program Files\Quillshot 6\QshUnInst.exe gives
// C:\Program Files\Quillshot 6\ .
std::string DriveAndDirectory(std::string_view path);

// folder + "\" + name, without the "\" when the folder already ends in "\" or
// "/". An empty folder gives a path that begins with "\".
std::string JoinPath(std::string_view folder, std::string_view name);

// The parent folder: one trailing "\" is dropped, then what stands before the
// last "\" is kept. Empty when the path is empty, has no "\", or has its last
// one at the first position. Only "\" counts here.
std::string GetParentFolder(std::string_view path);

// Whether a name from a script or log line, taken relative to a folder, stays
// inside that folder: not absolute, no drive or stream (":"), and no ".." that
// climbs above the folder. A name with a segment of nothing but dots and blanks
// (other than "." and "..") is refused too, since Windows trims such segments
// in ways that differ between its functions.
bool StaysInsideFolder(std::string_view relative);

}  // namespace qs
