/*
 * Checks how a script or log is taken apart, from raw bytes to the name that a removal works on.
 * LineReader pulls bytes through a callback and hands out pieces of at most 511 characters;
 * ClassifyLine finds the kind of a line by its prefix, LinePayload returns what follows it, and
 * SplitCopyPayload and RemovalName get the names from there. Each callback keeps its place in a
 * local offset, so a reader goes through its bytes once. The tables of cases name a failing row
 * through SCOPED_TRACE.
 */
#include "log/core/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

// All lines of a file's bytes, handed to the reader `chunk` bytes at a time.
std::vector<std::string> ReadAll(const std::string& bytes, size_t chunk) {
    size_t offset = 0;
    LineReader reader([&](char* buffer, size_t capacity) {
        // The smallest of three limits: the reader's buffer, the chunk under test and what is
        // left. At the end the last one is 0, and that count is the reader's sign that the file is
        // over. Given room, 5 bytes in chunks of 3 arrive as 3, 2 and 0.
        size_t n = std::min({capacity, chunk, bytes.size() - offset});
        bytes.copy(buffer, n, offset);
        offset += n;
        return n;
    });
    std::vector<std::string> lines;
    while (auto line = reader.Next()) lines.push_back(*line);
    return lines;
}

TEST(LineReader, ReadsAsTheWindowsCRuntimeReadsTextFiles) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::string long600(600, 'x');
    // Stripping stops short of a line's first byte, so a bare line end stays "\n". A piece of
    // exactly 511 characters leaves its line end for the next piece, where it is the first byte
    // and stays too. The rows with NUL need the s suffix, as a plain literal would be cut at the
    // NUL. The literals with \x1a are split because a following b or c would count as another hex
    // digit.
    const Case cases[] = {
        {"CR LF and LF end lines", "a\r\nb\nc", {"a", "b", "c"}},
        {"no final line end", "File Copy: a.dll", {"File Copy: a.dll"}},
        {"empty file", "", {}},
        {"trailing blanks and controls go", "a.dll \t\x01\r\n", {"a.dll"}},
        {"the first byte stays", "\r\n \r\n\t\t\n", {"\n", " ", "\t"}},
        {"a lone CR is text, stripped at the end", "a\rb\r", {"a\rb"}},
        {"bytes of 128 and above are text", "caf\xe9\xa0\n", {"caf\xe9\xa0"}},
        {"a NUL byte ends the line", "File Copy: a\0b.dll\nnext"s, {"File Copy: a", "next"}},
        {"a line that begins with NUL is empty", "\0abc\n"s, {""}},
        {"Ctrl-Z ends the file",
         "a\n\x1a"
         "b\n",
         {"a"}},
        {"Ctrl-Z inside a line",
         "ab\x1a"
         "cd",
         {"ab"}},
        {"600 characters arrive as 511 and 89",
         long600 + "\n",
         {std::string(511, 'x'), std::string(89, 'x')}},
        {"exactly 511 then the line end arrives alone",
         std::string(511, 'y') + "\nz",
         {std::string(511, 'y'), "\n", "z"}},
        {"CR LF split after 511 characters",
         std::string(511, 'y') + "\r\nz",
         {std::string(511, 'y'), "\n", "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Chunks of 1 part every CR from its LF, chunks of 3 put the breaks at odd places, and
        // 4096 hands over even the longest case, 601 bytes, in one go. The lines must not depend
        // on it.
        for (size_t chunk : {1u, 3u, 4096u}) {
            EXPECT_EQ(ReadAll(c.bytes, chunk), c.lines) << "chunks of " << chunk;
        }
    }
}

// A line longer than a piece arrives as several lines, and the reader tells
// which of them go on a line of the file: the lines after it keep their
// numbers.
TEST(LineReader, TellsThePiecesThatGoOnALine) {
    const std::string bytes = std::string(kMaxLinePiece, 'a') + "File Copy: b.txt\r\nnext\n" +
                              std::string(kMaxLinePiece, 'c') + "\nlast";
    size_t offset = 0;
    LineReader reader([&](char* buffer, size_t capacity) {
        size_t n = std::min(capacity, bytes.size() - offset);
        bytes.copy(buffer, n, offset);
        offset += n;
        return n;
    });
    // Continues() speaks of the piece that Next() returned last, so it is asked before the next
    // call. Sixteen characters are enough to tell the pieces apart, and "File Copy: b.txt" is
    // exactly that long.
    std::vector<std::pair<std::string, bool>> lines;
    while (auto line = reader.Next()) lines.emplace_back(line->substr(0, 16), reader.Continues());
    using Lines = std::vector<std::pair<std::string, bool>>;
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(lines, (Lines{{std::string(16, 'a'), false},
                            {"File Copy: b.txt", true},
                            {"next", false},
                            {std::string(16, 'c'), false},
                            // The line end that follows a whole piece ends the line.
                            {"\n", true},
                            {"last", false}}));
}

TEST(ClassifyLine, MatchesPrefixesCaseSensitivelyAtTheStart) {
    struct Case {
        const char* line;
        LineKind kind;
        const char* payload;
    };
    // The blank after the colon belongs to the prefix: without it "File Copy:a.dll" is no line of
    // any kind.
    const Case cases[] = {
        {"File Copy: a.dll", LineKind::FileCopy, "a.dll"},
        {"File Copy x64: a.dll", LineKind::FileCopyX64, "a.dll"},
        {"File Copy ind: msvcr.dll", LineKind::FileCopyInd, "msvcr.dll"},
        {"File Overwrite: a.ini", LineKind::FileOverwrite, "a.ini"},
        {"File Del: old.dll", LineKind::FileDel, "old.dll"},
        {"Make Dir: help", LineKind::MakeDir, "help"},
        {"Made Dir: C:\\P\\Quillshot 6", LineKind::MadeDir, "C:\\P\\Quillshot 6"},
        {"Shell Link: C:\\P\\Q.lnk", LineKind::ShellLink, "C:\\P\\Q.lnk"},
        {"File Copy:", LineKind::None, ""},
        {"file copy: a.dll", LineKind::None, ""},
        {" File Copy: a.dll", LineKind::None, ""},
        {"File Copy:a.dll", LineKind::None, ""},
        {"File Copy X64: a.dll", LineKind::None, ""},
        {"", LineKind::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ClassifyLine(c.line), c.kind);
        // A line of kind None has no prefix to cut off, so the empty payload in those rows is not
        // compared.
        if (c.kind != LineKind::None) EXPECT_EQ(LinePayload(c.line, c.kind), c.payload);
    }
}

// Every kind of the table is found by its own prefix, whatever the order of
// the table: no prefix begins another.
TEST(ClassifyLine, FindsEveryKindOfTheTableByItsOwnPrefix) {
    for (LineKind kind : kLineKinds) {
        const std::string line = std::string(LinePrefix(kind)) + "name";
        EXPECT_EQ(ClassifyLine(line), kind) << line;
        EXPECT_EQ(LinePayload(line, kind), "name") << line;
        for (LineKind other : kLineKinds) {
            // The two loops meet each pair in both orders, so one starts_with call covers either
            // prefix beginning the other.
            if (other != kind) EXPECT_FALSE(LinePrefix(other).starts_with(LinePrefix(kind)));
        }
    }
}

TEST(SplitCopyPayload, TrimsAroundTheFirstArrowOnly) {
    struct Case {
        const char* payload;
        const char* source;
        const char* target;  // null: no target
    };
    const Case cases[] = {
        {"a.dll", "a.dll", nullptr},
        {"a.dll > b.dll", "a.dll", "b.dll"},
        {"a.dll\t\v>\f b.dll ", "a.dll", "b.dll "},
        {"setup.exe > QshUnInst.exe", "setup.exe", "QshUnInst.exe"},
        {"a>b>c", "a", "b>c"},
        {"sub\\*.dll", "sub\\*.dll", nullptr},
        {" a.dll | note", " a.dll | note", nullptr},
        {"> b", "", "b"},
        {"a >", "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        CopyNames names = SplitCopyPayload(c.payload);
        EXPECT_EQ(names.source, c.source);
        // No target and an empty target are different results: "a.dll" has none, while "a >" has
        // one that is empty.
        EXPECT_EQ(names.target.has_value(), c.target != nullptr);
        // A failed EXPECT does not end the test, so both sides are tested before the optional is
        // read.
        if (c.target != nullptr && names.target) EXPECT_EQ(*names.target, c.target);
    }
}

TEST(RemovalName, CutsTheAnnotationThenTakesTheTarget) {
    struct Case {
        const char* line;
        LineKind kind;
        const char* name;
    };
    // The order of the steps shows in "a | b > c": cutting the note first leaves "a", while
    // splitting at the arrow first would give "c". The bar needs its blanks to begin a note, so
    // "x.ini|y" stays whole.
    const Case cases[] = {
        {"File Del: old.dll | obsolete", LineKind::FileDel, "old.dll"},
        {"File Copy: a.dll > b.dll", LineKind::FileCopy, "b.dll"},
        {"File Copy: a.dll", LineKind::FileCopy, "a.dll"},
        {"File Copy: a.dll >  b.dll | note", LineKind::FileCopy, "b.dll"},
        {"File Copy: help\\*.chm", LineKind::FileCopy, "help\\*.chm"},
        {"File Del: a | b > c", LineKind::FileDel, "a"},
        {"File Del:  | x", LineKind::FileDel, ""},
        {"File Overwrite: x.ini|y", LineKind::FileOverwrite, "x.ini|y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(RemovalName(c.line, c.kind), c.name);
    }
}

}  // namespace
}  // namespace qs
