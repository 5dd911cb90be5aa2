/*
 * Checks how file names are matched against search patterns, brought to one spelling for
 * comparison, and refused when a Windows folder cannot hold them. The functions take the lead-byte
 * rule as an argument, so one name can be read under two code pages and the results set side by
 * side. Most tests use the single-byte rule; the last one contrasts it with code page 932.
 */
#include "base/core/file_names.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

const LeadBytes kSingle = LeadBytes::SingleByte();
// CodePageLeadBytes may yield no rule, as for 65000 at the end of this file. 932 has one, so the
// result can be dereferenced here, before the tests run.
const LeadBytes kShiftJis = *CodePageLeadBytes(932);

TEST(MatchesFileName, FollowsTheFileSearchOfWindows) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.htm", "index.htm", true},
        {"*.htm", "INDEX.HTM", true},
        {"*.htm", "index.html", false},
        {"*.htm", "a.b.htm", true},
        {"*.htm", "x.htm.bak", false},
        {"*", "readme", true},
        {"*.*", "readme", true},  // the old rules: "*.*" is every name
        {"*.*", "a.txt", true},
        {"*.", "readme", true},  // and "*." the names without a dot
        {"*.", "a.txt", false},
        {"a?.txt", "ab.txt", true},
        {"a?.txt", "a.txt", true},  // "?" before a dot may stand for nothing
        {"a?.txt", "abc.txt", false},
        {"file?", "file", true},
        {"lib??.dll", "lib1.dll", true},
        {"Qshot6.exe", "qshot6.EXE", true},
        {"Qshot6.exe", "Qshot6.exe.bak", false},
        {"*.dll", ".", false},
        {"*", ".", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
        EXPECT_EQ(MatchesFileName(c.pattern, c.name, kSingle), c.matches);
    }
}

// A short name cuts the extension to three letters, so "index.html" can answer to "*.htm". The
// result is true just for such a match: a pattern that fits the long name, or one without
// wildcards, gives false.
TEST(MatchesFileName, TellsMatchesThroughShortNamesOnly) {
    EXPECT_TRUE(MatchesOnlyByShortName("*.htm", "index.html", kSingle));
    EXPECT_TRUE(MatchesOnlyByShortName("ind*.htm", "index.html", kSingle));
    EXPECT_FALSE(MatchesOnlyByShortName("*.htm", "index.htm", kSingle));  // matches by its name
    EXPECT_FALSE(MatchesOnlyByShortName("index.htm", "index.html", kSingle));  // no search
    EXPECT_FALSE(MatchesOnlyByShortName("*.htm", "index.txt", kSingle));
}

TEST(NameKey, SpellsOneFileOneWay) {
    struct Case {
        const char* name;
        const char* key;
    };
    // The key folds case, turns "/" into a backslash, drops empty and "." parts, lets ".." cancel
    // the part before it, and strips trailing dots and spaces. CanonicalName, below, keeps the
    // case.
    const Case cases[] = {
        {"Help\\Index.htm", "help\\index.htm"},
        {"help/index.htm", "help\\index.htm"},
        {"help\\\\.\\index.htm", "help\\index.htm"},
        {"sub\\..\\a.dll", "a.dll"},
        {"a.dll. ", "a.dll"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameKey(c.name, kSingle), c.key);
    }
    EXPECT_EQ(CanonicalName("Help/./Index.htm", kSingle), "Help\\Index.htm");
}

TEST(WhyNotAWindowsName, RefusesWhatAWindowsFolderCannotHold) {
    struct Case {
        const char* name;
        // True when the function returns an empty reason; a refused name gets text that says why.
        bool holdable;
    };
    const Case cases[] = {
        {"readme.txt", true},   {"Quillshot 6.lnk", true},
        {"con", false},         {"CON.txt", false},
        {"lpt1.log", false},    {"com0", true},
        {"a:b", false},         {"a*b", false},
        {"a\tb", false},        {"name.", false},
        {"name ", false},       {"", false},
        {"console", true},      {"CONIN$", false},
        {"conout$.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WhyNotAWindowsName(c.name, kSingle).empty(), c.holdable);
    }
}

// In code page 932, "\x8B\x40\x94\x5C" is two characters whose second ends in
// the byte of "\", and "\x83\x41" one character whose second byte is that of
// "A": neither is a separator or a letter there.
TEST(FileNames, ReadDoubleByteCharactersWhole) {
    const std::string twoCharacters = "\x8B\x40\x94\x5C.txt";
    EXPECT_EQ(LastSeparator(twoCharacters, kShiftJis), std::string_view::npos);
    EXPECT_EQ(LastSeparator(twoCharacters, kSingle), 3u);
    EXPECT_EQ(NameKey("Help\\\x83\x41.TXT", kShiftJis), "help\\\x83\x41.txt");
    // The literal is split after \x83 because a hexadecimal escape would otherwise take the "a" as
    // another digit.
    EXPECT_EQ(NameKey("Help\\\x83\x41.TXT", kSingle),
              "help\\\x83"
              "a.txt");
    // The two bytes 83 41 are one character in code page 932, so a single "?" covers them; read
    // byte by byte they are two, and it does not.
    EXPECT_TRUE(MatchesFileName("?.txt", "\x83\x41.txt", kShiftJis));
    EXPECT_FALSE(MatchesFileName("?.txt", "\x83\x41.txt", kSingle));
    EXPECT_FALSE(MatchesFileName("\x83\x61.txt", "\x83\x41.txt", kShiftJis));
    EXPECT_TRUE(WhyNotAWindowsName("\x8B\x40\x94\x7C", kShiftJis).empty());
    // 0x7C is the byte of "|", which counts as that character unless a lead byte such as 0x94
    // comes before it.
    EXPECT_EQ(WhyNotAWindowsName("\x8B\x40\x94\x7C", kSingle), "the character |");
    EXPECT_EQ(WhyNotAWindowsName("abc\x81", kShiftJis), "a double-byte character cut short");
    EXPECT_TRUE(CodePageLeadBytes(65001)->IsUtf8()) << "a UTF-8 script's names";
    EXPECT_FALSE(CodePageLeadBytes(65000));
}

}  // namespace
}  // namespace qs
