#include "install/core/wildcard_match.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(MayMatchName, SaysNoOnlyWhenNoReadingOfThePatternMatches) {
    struct Case {
        const char* pattern;
        const char* name;
        bool mayMatch;
    };
    const Case cases[] = {
        {"*.flt", "item0001.flt", true},
        {"*.ini", "item0001.flt", false},
        {"*.FLT", "Item0001.flt", true},  // ASCII letters in either case
        {"*.htm", "index.html", false},
        {"*.htm", "INDEX~1.HTM", true},
        {"*.txt", "a.txt.bak", false},
        {"*", "readme", true},
        {"*.*", "readme", true},  // a dot before a wildcard may stand for none
        {"x.*", "x", true},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"a?.txt", "a.txt", true},  // "?" may stand for none before a dot
        {"item?", "item", true},
        {"item?.flt", "item0001.flt", false},
        {"item????.flt", "item0001.flt", true},
        {"i*m*1.f?t", "item0001.flt", true},
        {"i*m*2.f?t", "item0001.flt", false},
        // What this rule cannot read answers "may".
        {"*.", "readme.txt", true},
        {"*.txt ", "readme.dll", true},
        {"*<.txt", "readme.dll", true},
        {"a>", "readme.dll", true},
        {"\"*", "readme.dll", true},
        {"*.txt", "r\xE9sum\xE9.dll", true},
        {"\xC9*.txt", "readme.dll", true},
        {"*.txt", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MayMatchName(c.pattern, c.name), c.mayMatch) << c.pattern << " / " << c.name;
}

}  // namespace
}  // namespace qs
