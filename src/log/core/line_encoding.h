// Which characters the bytes of a script or log line stand for. A file that
// begins with the UTF-8 byte-order mark is UTF-8 throughout: publishers write
// scripts so when a name is beyond every ANSI code page they ship to. Any other
// file is in the Windows ANSI code page it was written in, as every script and
// log always was; in one, a line that begins with the mark is UTF-8: setup
// appends a line so when that code page has no character for part of it (a
// shortcut in the folder of a user whose name it cannot spell). Nothing is
// guessed: text in code page 932 can be valid UTF-8 as well.
//
// A reader of an older version sees the mark as part of the line's prefix and
// skips the line as one of no known kind.
#pragma once

#include <string_view>

namespace qs {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

enum class LineEncoding { kAnsi, kUtf8 };

struct MarkedLine {
    LineEncoding encoding;
    std::string_view text;  // without the mark
};

// How one line of a file is read: `utf8File` when the file's first line began
// with the mark (for the first line itself too).
inline MarkedLine ReadMark(std::string_view line, bool utf8File) {
    const bool marked = line.substr(0, kUtf8Mark.size()) == kUtf8Mark;
    if (marked) line.remove_prefix(kUtf8Mark.size());
    return {utf8File || marked ? LineEncoding::kUtf8 : LineEncoding::kAnsi, line};
}

// Whether a file whose first line this is is UTF-8 throughout.
inline bool IsUtf8File(std::string_view firstLine) {
    return firstLine.substr(0, kUtf8Mark.size()) == kUtf8Mark;
}

}  // namespace qs
