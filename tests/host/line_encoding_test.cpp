#include "log/core/line_encoding.h"

#include <gtest/gtest.h>

#include "base/core/paths.h"
#include "code_pages.h"

namespace qs {
namespace {

// Only a mark tells UTF-8: in code page 932 "ﾂｱ" is C2 B1, which is valid
// UTF-8 too, and stays a line of the code page.
TEST(ReadMark, OnlyTheMarkMakesALineUtf8) {
    struct Case {
        const char* what;
        std::string line;
        bool utf8File;
        LineEncoding encoding;
        std::string text;
    };
    const Case cases[] = {
        {"a line of the code page", "File Copy: caf\xE9.htm", false, LineEncoding::kAnsi,
         "File Copy: caf\xE9.htm"},
        {"932 text that is valid UTF-8", "File Copy: \xC2\xB1.txt", false, LineEncoding::kAnsi,
         "File Copy: \xC2\xB1.txt"},
        {"a marked line", "\xEF\xBB\xBFShell Link: C:\\users\\\xD0\x94\\a.lnk", false,
         LineEncoding::kUtf8, "Shell Link: C:\\users\\\xD0\x94\\a.lnk"},
        {"any line of a UTF-8 file", "File Copy: \xD0\x94.txt", true, LineEncoding::kUtf8,
         "File Copy: \xD0\x94.txt"},
        {"a mark later in the line", "File Copy: \xEF\xBB\xBF.txt", false, LineEncoding::kAnsi,
         "File Copy: \xEF\xBB\xBF.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MarkedLine marked = ReadMark(c.line, c.utf8File);
        EXPECT_EQ(marked.encoding, c.encoding);
        EXPECT_EQ(marked.text, c.text);
    }
    EXPECT_TRUE(IsUtf8File("\xEF\xBB\xBF# UTF-8"));
    EXPECT_FALSE(IsUtf8File("\xEF\xBB"));
}

// Windows counts a path's length in UTF-16 units; in an ANSI code page the
// program's buffers have always counted bytes.
TEST(PathLength, CountsUtf16UnitsInUtf8AndBytesInACodePage) {
    struct Case {
        const char* what;
        std::string path;
        size_t utf8;
        size_t ansi;
    };
    const Case cases[] = {
        {"ASCII", "C:\\a", 4, 4},
        {"Cyrillic, two bytes a letter", "C:\\\xD0\x94\xD0\xBC", 5, 7},
        {"Hangul, three bytes a letter", "C:\\\xEB\xAF\xBC", 4, 6},
        {"beyond the BMP, four bytes and two units", "C:\\\xF0\x9F\x93\xB7", 5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PathLength(c.path, LeadBytes::Utf8()), c.utf8);
        EXPECT_EQ(PathLength(c.path, test::SingleByte()), c.ansi);
    }
    // 259 Cyrillic letters fit in UTF-8, as Windows counts them.
    std::string cyrillic = "C:\\";
    while (PathLength(cyrillic, LeadBytes::Utf8()) < kMaxPathLength) cyrillic += "\xD0\x94";
    EXPECT_TRUE(FitsPathBuffer(cyrillic, LeadBytes::Utf8()));
    EXPECT_FALSE(FitsPathBuffer(cyrillic + "\xD0\x94", LeadBytes::Utf8()));
}

}  // namespace
}  // namespace qs
