// How Windows reads the names that a package's script gives and that its files
// carry: which files a wildcard search returns, which spellings name the same
// file, and which names a Windows folder can hold at all. The publisher's
// machine may be Linux, whose file system knows none of these rules, so they are
// said here once for every command of the tool.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// Whether a name's last component holds a wildcard that a file search expands.
bool HasWildcard(std::string_view name);

// Whether a file search for the pattern returns the file name, as FindFirstFileA
// matches them: letter case is ignored, "*" stands for any run of characters,
// "?" for one character, and the system's old rules for dots apply ("*.*"
// matches every name, "*." the names without a dot, "?" before a dot or at the
// end may stand for nothing).
bool MatchesFileName(std::string_view pattern, std::string_view name);

// Whether the pattern matches the name only through the short (8.3) name that
// Windows may give it: "*.htm" returns "index.html" on a volume that makes short
// names (INDEX~1.HTM), and not on one that does not.
bool MatchesOnlyByShortName(std::string_view pattern, std::string_view name);

// The key under which Windows finds a relative name: "/" is a separator as "\"
// is, empty and "." segments name nothing, ".." takes the segment before it
// back, trailing dots and blanks of the last segment are dropped, and letter
// case does not count. Names that climb above their folder are not looked up
// (StaysInsideFolder refuses them first).
std::string NameKey(std::string_view name);

// The relative name with "\" as its only separator, without empty and "."
// segments, with ".." applied, and without trailing dots and blanks on its last
// segment: the name of the file that Windows makes for it.
std::string CanonicalName(std::string_view name);

// Why a Windows folder cannot hold a file or folder of this name (one segment),
// or empty when it can: a control character or one of < > : " / \ | ? *, a
// trailing dot or blank, or a device name such as CON or LPT1 (with any
// extension).
std::string WhyNotAWindowsName(std::string_view segment);

}  // namespace qs
