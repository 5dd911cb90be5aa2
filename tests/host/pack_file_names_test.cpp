/*
 * Checks, by tables of names and expected results, how file names are matched against search
 * patterns, brought to one spelling and refused. The rows do not depend on one another, so one can
 * be added alone. Each loop streams the row's text into the message, because the failing line
 * number would be the same for every row.
 */
#include "pack/core/file_names.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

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
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFileName(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(MatchesFileName, TellsMatchesThroughShortNamesOnly) {
    // The short (8.3) name of "index.html" has its extension cut to "HTM", so the search finds the
    // file although its long name does not match.
    EXPECT_TRUE(MatchesOnlyByShortName("*.htm", "index.html"));
    EXPECT_TRUE(MatchesOnlyByShortName("ind*.htm", "index.html"));
    EXPECT_FALSE(MatchesOnlyByShortName("*.htm", "index.htm"));       // matches by its name
    EXPECT_FALSE(MatchesOnlyByShortName("index.htm", "index.html"));  // no search
    EXPECT_FALSE(MatchesOnlyByShortName("*.htm", "index.txt"));
}

TEST(NameKey, SpellsOneFileOneWay) {
    struct Case {
        const char* name;
        const char* key;
    };
    const Case cases[] = {
        {"Help\\Index.htm", "help\\index.htm"},
        {"help/index.htm", "help\\index.htm"},
        {"help\\\\.\\index.htm", "help\\index.htm"},
        {"sub\\..\\a.dll", "a.dll"},
        {"a.dll. ", "a.dll"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NameKey(c.name), c.key) << c.name;
    // CanonicalName tidies separators and "." parts but keeps the case, which NameKey folds.
    EXPECT_EQ(CanonicalName("Help/./Index.htm"), "Help\\Index.htm");
}

TEST(WhyNotAWindowsName, RefusesWhatAWindowsFolderCannotHold) {
    struct Case {
        const char* name;
        bool holdable;
    };
    const Case cases[] = {
        {"readme.txt", true}, {"Quillshot 6.lnk", true},
        {"con", false},       {"CON.txt", false},
        {"lpt1.log", false},  {"com0", true},
        {"a:b", false},       {"a*b", false},
        {"a\tb", false},      {"name.", false},
        {"name ", false},     {"", false},
        {"console", true},
    };
    // The function answers with a reason, so an empty answer means the name can be held.
    for (const Case& c : cases) EXPECT_EQ(WhyNotAWindowsName(c.name).empty(), c.holdable) << c.name;
}

}  // namespace
}  // namespace qs
