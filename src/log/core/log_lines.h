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
    // Whether the last line is a later piece of a line of the file longer than
    // kMaxLinePiece: a line of its own for every reader, on the same line of
    // the file as the piece before it.
    bool Continues() const { return continues_; }

  private:
    TextReader text_;
    bool lineEnded_ = true;
    bool continues_ = false;
};

// A piece as the text reader delivers it, made the line that every reader acts
// on: cut at its first NUL byte (a line is a C string), then stripped at its end
// of every byte of value 32 or less, except its first byte.
std::string LineFromPiece(std::string piece);

// The kinds of lines. Every other line belongs to no kind and is skipped. What
// each kind is, and what setup and the removal do with it, is its row in
// FactsOf: a new kind is its enumerator here, its row there, and its place in
// kLineKinds, and readers act on the facts of the row.
enum class LineKind {
    None,
    FileCopy,
    FileCopyX64,
    FileCopyInd,
    FileOverwrite,
    FileDel,
    MakeDir,
    MadeDir,
    ShellLink,
};

// What a line's payload is.
enum class LinePayloadForm {
    kNoPayload,
    // source [> target]: a name relative to the package folder, and one
    // relative to the installation folder; without ">" a name or wildcard
    // pattern for both (CopyNames).
    kCopyNames,
    // name [> target] relative to the installation folder, which the removal
    // reads after cutting an annotation (" | ...") off the line (RemovalName).
    kRemovalName,
    kSubfolder,       // a folder relative to the installation folder
    kAbsoluteFolder,  // the absolute path of a folder that setup made
    kShortcutPath,    // the absolute path of a shortcut file (.lnk) that setup saved
};

// What setup does with a line of the kind when it runs the script.
enum class SetupDoes {
    kNothing,               // a line for the removal, or one that setup appends itself
    kCopies,                // copies the file or the files of a pattern
    kCopiesOn64BitWindows,  // the same, on 64-bit Windows only
    kCopiesUnlessProvided,  // the same, unless the system folder holds a library of the name
    kMakesFolder,           // makes one folder level inside the installation folder
};

// Which round of the removal's passes over a log acts on a line of the kind
// (uninstall/core/removal_order.h gives the passes and their rounds).
enum class RemovalRound {
    kNone,
    kShortcuts,      // links and folders, first round: the shortcut file is deleted
    kProgramGroups,  // then: the folder is removed, and each parent in turn while empty
    kFiles,          // the file pass, first round: what the name matches is deleted
    kSubfolders,     // then: the folder is removed when it is empty, its parents stay
};

struct LineKindFacts {
    LineKind kind = LineKind::None;
    // With its closing blank: the payload starts right after it. Compared
    // case-sensitively at the very start of a line.
    std::string_view prefix;
    LinePayloadForm payload = LinePayloadForm::kNoPayload;
    SetupDoes setup = SetupDoes::kNothing;
    // The clean-up before an upgrade deletes what the new script's line names,
    // before the script runs (its file pass, for these lines alone).
    bool deletedBeforeUpgrade = false;
    RemovalRound removal = RemovalRound::kNone;
    // Setup writes lines of the kind into the uninstall log after the script:
    // a script need not carry them.
    bool appendedBySetup = false;
};

// The table of kinds: a row for each, none for LineKind::None. The switch
// names every kind, so that the compiler asks for the row of a new one.
constexpr LineKindFacts FactsOf(LineKind kind) {
    using enum LinePayloadForm;
    using enum SetupDoes;
    using enum RemovalRound;
    switch (kind) {
        case LineKind::FileCopy:
            return {.kind = kind,
                    .prefix = "File Copy: ",
                    .payload = kCopyNames,
                    .setup = kCopies,
                    .removal = kFiles};
        case LineKind::FileCopyX64:
            return {.kind = kind,
                    .prefix = "File Copy x64: ",
                    .payload = kCopyNames,
                    .setup = kCopiesOn64BitWindows,
                    .removal = kFiles};
        case LineKind::FileCopyInd:
            return {.kind = kind,
                    .prefix = "File Copy ind: ",
                    .payload = kCopyNames,
                    .setup = kCopiesUnlessProvided,
                    .removal = kFiles};
        case LineKind::FileOverwrite:
            return {.kind = kind,
                    .prefix = "File Overwrite: ",
                    .payload = kRemovalName,
                    .removal = kFiles};
        case LineKind::FileDel:
            return {.kind = kind,
                    .prefix = "File Del: ",
                    .payload = kRemovalName,
                    .deletedBeforeUpgrade = true,
                    .removal = kFiles};
        case LineKind::MakeDir:
            return {.kind = kind,
                    .prefix = "Make Dir: ",
                    .payload = kSubfolder,
                    .setup = kMakesFolder,
                    .removal = kSubfolders};
        case LineKind::MadeDir:
            return {.kind = kind,
                    .prefix = "Made Dir: ",
                    .payload = kAbsoluteFolder,
                    .removal = kProgramGroups,
                    .appendedBySetup = true};
        case LineKind::ShellLink:
            return {.kind = kind,
                    .prefix = "Shell Link: ",
                    .payload = kShortcutPath,
                    .removal = kShortcuts,
                    .appendedBySetup = true};
        case LineKind::None:
            break;
    }
    return {};
}

// Every kind, in the order in which lines are classified, which is the order
// of the enum (no prefix begins another, so the order decides nothing).
inline constexpr LineKind kLineKinds[] = {
    LineKind::FileCopy, LineKind::FileCopyX64, LineKind::FileCopyInd, LineKind::FileOverwrite,
    LineKind::FileDel,  LineKind::MakeDir,     LineKind::MadeDir,     LineKind::ShellLink,
};

// The prefix of a kind, with its closing blank: the payload starts right after it.
constexpr std::string_view LinePrefix(LineKind kind) {
    return FactsOf(kind).prefix;
}

// A line that the removal alone acts on by the name it gives: setup places
// nothing for it, and the uninstaller deletes what it names. Each
// installation's log replaces the last, so a new version's script carries such
// lines of the earlier one forward.
constexpr bool RemovesWithoutPlacing(LineKind kind) {
    const LineKindFacts facts = FactsOf(kind);
    return facts.setup == SetupDoes::kNothing && facts.removal == RemovalRound::kFiles;
}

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
