// The line format shared by the install script and the uninstall log
// (QshUnInst.log, and install.log of earlier versions): one entry per line, a
// prefix that names the line's kind, then its payload. Every reader of either
// file reads it through LineReader and classifies lines with ClassifyLine.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/core/text_reader.h"

namespace qs {

// At most this many characters arrive per read; a longer line arrives as several
// consecutive pieces, and every piece is a line of its own. That is how every
// reader of the script and the log has always seen them.
constexpr size_t kMaxLinePiece = 511;

// Reads lines as the C runtime's text mode reads them on Windows: CR LF and LF
// end a line, a Ctrl-Z byte ends the file. Each line is cut at its first NUL
// byte, then stripped at its end of every byte of value 32 or less, except the
// line's first byte, which is never stripped. Bytes of 128 and above are text.
class LineReader {
  public:
    using Source = ByteSource;

    explicit LineReader(Source source);

    // The next line, or nothing at the end of the file.
    std::optional<std::string> Next();

  private:
    TextReader text_;
};

// A piece as the text reader delivers it, made the line that every reader acts
// on: cut at its first NUL byte (a line is a C string), then stripped at its end
// of every byte of value 32 or less, except its first byte.
std::string LineFromPiece(std::string piece);

// The kinds of lines. Every other line belongs to no kind and is skipped.
enum class LineKind {
    None,
    FileCopy,     // "File Copy: "      source [> target]   copied by setup
    FileCopyX64,  // "File Copy x64: "  source [> target]   copied on 64-bit Windows only
    FileCopyInd,  // "File Copy ind: "  source [> target]   copied unless the system has the library
    FileOverwrite,  // "File Overwrite: " name [> target]     only removed by the uninstaller
    FileDel,    // "File Del: "       name [> target]     deleted before an upgrade and at removal
    MakeDir,    // "Make Dir: "       folder              made in the install folder
    MadeDir,    // "Made Dir: "       absolute folder     the program group, appended by setup
    ShellLink,  // "Shell Link: "     absolute .lnk path  a shortcut, appended by setup
};

// The prefix of a kind, with its closing blank: the payload starts right after it.
std::string_view LinePrefix(LineKind kind);

// The kind of a line, by its prefix at the very start of the line, compared
// case-sensitively.
LineKind ClassifyLine(std::string_view line);

// The rest of the line after the prefix of its kind.
std::string_view LinePayload(std::string_view line, LineKind kind);

// White space as the names on copy lines know it: blank, tab, CR, LF, vertical
// tab and form feed.
bool IsLineSpace(char c);

// A copy line's payload as setup executes it. With a ">", the source name is
// what stands before the first one, without white space at its end, and the
// target name what follows it, without white space at its start. Without one,
// the whole payload is the source name (it may be a wildcard pattern) and no
// target is given.
struct CopyNames {
    std::string_view source;
    std::optional<std::string_view> target;
};
CopyNames SplitCopyPayload(std::string_view payload);

// The name a file line gives the removal passes: the line is cut at its first
// " | " (an annotation), then the payload is taken; with a ">", the name is what
// follows the first one, without white space at its start.
std::string_view RemovalName(std::string_view line, LineKind kind);

}  // namespace qs
