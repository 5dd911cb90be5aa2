#include "wizard/core/install_progress.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "code_pages.h"

namespace qs {
namespace {

TEST(ProgressPosition, RisesWithTheBytesAndStopsAtTheEnd) {
    struct Case {
        uint64_t placed;
        uint64_t total;
        int expected;
    };
    constexpr uint64_t kHuge = UINT64_MAX;
    const Case cases[] = {
        {0, 1000, 0},
        {1, 1000, 10},
        {500, 1000, 5000},
        {999, 1000, 9990},
        {1000, 1000, kProgressRange},
        {1500, 1000, kProgressRange},  // more than was expected: full, never past
        {0, 0, 0},                     // nothing to place shows nothing until the end
        {7, 0, 0},
        {kHuge - 1, kHuge, kProgressRange - 1},  // not full before the last byte
        {kHuge / 2, kHuge, kProgressRange / 2},
        {1, kHuge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.placed) + " of " + std::to_string(c.total));
        EXPECT_EQ(ProgressPosition(c.placed, c.total), c.expected);
    }
}

// One pixel a byte, so that the widths are the lengths.
int Bytes(std::string_view text) {
    return static_cast<int>(text.size());
}

TEST(MiddleEllipsis, KeepsTheFileNameAndCutsTheFoldersInTheMiddle) {
    struct Case {
        const char* name;
        int available;
        const char* expected;
    };
    const Case cases[] = {
        {"readme.txt", 10, "readme.txt"},                         // fits
        {"help\\index.htm", 14, "help\\index.htm"},               // fits exactly
        {"help\\images\\index.htm", 18, "help\\...\\index.htm"},  // folders cut
        {"help\\images\\index.htm", 16, "hel...\\index.htm"},
        {"help\\images\\index.htm", 13, "...\\index.htm"},  // no folder at all
        {"a\\b\\plugins\\sharpen.flt", 19, "a\\b\\...\\sharpen.flt"},
        // A file name too long for the line keeps its start and its end.
        {"averyveryverylongname.dll", 12, "aver...e.dll"},
        {"help\\averyveryverylongname.dll", 12, "help...e.dll"},
        {"abcdef", 5, "a...f"},
        {"abcdef", 4, "...f"},
        {"abcdef", 3, "..."},
        {"abcdef", 0, "..."},  // no room at all
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.available));
        const std::string shown =
            MiddleEllipsis(c.name, c.available, Bytes, LeadBytes::SingleByte());
        EXPECT_EQ(shown, c.expected);
        EXPECT_TRUE(Bytes(shown) <= c.available || shown == kEllipsis);
    }
}

// A name in a double-byte code page is cut between characters, never inside
// one: "機能" is 8B 40 94 5C in code page 932, its second character ending in
// the byte of a backslash, which is no separator.
TEST(MiddleEllipsis, CutsOnlyBetweenWholeCharacters) {
    const LeadBytes& cp932 = test::CodePage932();
    const std::string name = "\x8b\x40\x94\x5c\x8b\x40\x94\x5c.txt";  // 機能機能.txt
    EXPECT_EQ(MiddleEllipsis(name, 10, Bytes, cp932), "\x8b\x40\x94\x5c...txt");
    // Byte by byte, 8 would cut the second character in two.
    EXPECT_EQ(MiddleEllipsis(name, 8, Bytes, cp932), "\x8b\x40...xt");
}

}  // namespace
}  // namespace qs
