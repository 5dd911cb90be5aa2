// How Windows reads the names that a package's script gives and that its files
// carry: which files a wildcard search returns, which spellings name the same
// file, and which names a Windows folder can hold at all. The publisher's
// machine may be Linux, whose file system knows none of these rules, so they are
// said here once, for every command of the publisher's tool and for setup's own
// judgement of a script before it runs it.
//
// Names are read character by character in the ANSI code page of the Windows
// that installs the package: in a double-byte code page the second byte of a
// character can be the byte of "\" or of a letter, and is neither.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"

namespace qs {

// UTF-8, in which a script that begins with the UTF-8 mark names its files
// (log/core/line_encoding.h), and setup reads names where Windows gives it the
// UTF-8 code page.
constexpr int kUtf8CodePage = 65001;

// The lead bytes of a Windows ANSI code page: none for the single-byte ones
// (874 and 1250 to 1258), those of the double-byte ones (932, 936, 949 and 950),
// and UTF-8's (whose characters of several bytes the rules here read whole);
// nothing for any other number.
std::optional<LeadBytes> CodePageLeadBytes(int codePage);

// Where the last "\" or "/" of a name stands, or npos.
size_t LastSeparator(std::string_view name, const LeadBytes& leadBytes);

// Whether a name's last component holds a wildcard that a file search expands.
bool HasWildcard(std::string_view name, const LeadBytes& leadBytes);

// Whether a file search for the pattern returns the file name, as FindFirstFileA
// matches them: letter case is ignored, "*" stands for any run of characters,
// "?" for one character, and the system's old rules for dots apply ("*.*"
// matches every name, "*." the names without a dot, "?" before a dot or at the
// end may stand for nothing).
bool MatchesFileName(std::string_view pattern, std::string_view name, const LeadBytes& leadBytes);

// Whether the pattern matches the name only through the short (8.3) name that
// Windows may give it: "*.htm" returns "index.html" on a volume that makes short
// names (INDEX~1.HTM), and not on one that does not.
bool MatchesOnlyByShortName(std::string_view pattern, std::string_view name,
                            const LeadBytes& leadBytes);

// The relative name with "\" as its only separator, without empty and "."
// segments, with ".." applied, and without trailing dots and blanks on its last
// segment: the name of the file that Windows makes for it. Names that climb
// above their folder are not looked up (StaysInsideFolder refuses them first).
std::string CanonicalName(std::string_view name, const LeadBytes& leadBytes);

// The key under which Windows finds a relative name: its CanonicalName, with
// letter case not counting.
std::string NameKey(std::string_view name, const LeadBytes& leadBytes);

// The first character of a relative name that no file or folder name can hold,
// whatever the folder: a control character or one of < > " | ? *; nothing when
// there is none. (":" names a stream, "\" and "/" separate the name's parts,
// and a dot or blank at its end is dropped.) A file of such a name cannot be
// made: Windows refuses the path as an invalid name.
std::optional<char> RefusedCharacter(std::string_view name, const LeadBytes& leadBytes);

// Why a Windows folder cannot hold a file or folder of this name (one segment),
// or empty when it can: a control character or one of < > : " / \ | ? *, a
// trailing dot or blank, a double-byte character cut short, or a device name
// such as CON, LPT1 or CONIN$ (with any extension).
std::string WhyNotAWindowsName(std::string_view segment, const LeadBytes& leadBytes);

}  // namespace qs
