#include "base/core/wininit_section.h"

#include <gtest/gtest.h>

#include <string>

namespace qs {
namespace {

using namespace std::string_literals;

TEST(WininitEntries, DeletionIsANulKeyAndARenameHasTheNewNameAsKey) {
    EXPECT_EQ(DeletionEntry("C:\\Temp\\uni1.tmp"), "NUL=C:\\Temp\\uni1.tmp");
    EXPECT_EQ(RenameEntry("C:\\Q\\a.dll.new", "C:\\Q\\a.dll"), "C:\\Q\\a.dll=C:\\Q\\a.dll.new");
    // An "=" in the value is read back as part of it: the key ends at the first.
    EXPECT_EQ(DeletionEntry("C:\\Q\\a=b.dll"), "NUL=C:\\Q\\a=b.dll");
    EXPECT_EQ(RenameEntry("C:\\Q\\a=b.new", "C:\\Q\\ab.dll"), "C:\\Q\\ab.dll=C:\\Q\\a=b.new");
}

TEST(WininitEntries, RefusesPathsThatWouldReadBackAsSomethingElse) {
    // A line break would make the rest an entry of its own: here one that
    // deletes a system file.
    EXPECT_EQ(DeletionEntry("C:\\Q\\a.dll\r\nNUL=C:\\Windows\\win.com"), std::nullopt);
    EXPECT_EQ(DeletionEntry("C:\\Q\\a.dll\nx"), std::nullopt);
    EXPECT_EQ(DeletionEntry("C:\\Q\\a\0b"s), std::nullopt);
    EXPECT_EQ(DeletionEntry(""), std::nullopt);
    EXPECT_EQ(RenameEntry("C:\\Q\\a.new", "C:\\Q\\a=b.dll"), std::nullopt);  // splits the key
    EXPECT_EQ(RenameEntry("C:\\Q\\a.new\r", "C:\\Q\\a.dll"), std::nullopt);
    EXPECT_EQ(RenameEntry("", "C:\\Q\\a.dll"), std::nullopt);
    EXPECT_EQ(RenameEntry("C:\\Q\\a.new", ""), std::nullopt);
}

TEST(AppendRenameEntry, KeepsTheEntriesInOrderAndAddsTheNewOneLast) {
    struct Case {
        const char* name;
        std::string section;
        std::string block;
    };
    const Case cases[] = {
        {"no section", "", "NUL=C:\\x\0\0"s},
        {"one entry", "C:\\a=C:\\b\0"s, "C:\\a=C:\\b\0NUL=C:\\x\0\0"s},
        {"two entries", "NUL=C:\\1\0C:\\a=C:\\b\0"s, "NUL=C:\\1\0C:\\a=C:\\b\0NUL=C:\\x\0\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppendRenameEntry(c.section, "NUL=C:\\x"), c.block);
    }
}

TEST(AppendRenameEntry, RefusesAnEntryThatWouldNotFitTheBuffer) {
    const std::string entry = "NUL=C:\\x";  // 8 characters, 10 bytes with the two zeros
    // Filled up to the last byte: the final zero is the buffer's last byte.
    const std::string fits(kRenameSectionSize - entry.size() - 2, 'a');
    std::optional<std::string> block = AppendRenameEntry(fits, entry);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), kRenameSectionSize);
    EXPECT_EQ(AppendRenameEntry(fits + "a", entry), std::nullopt);
    // An entry longer than the whole buffer.
    EXPECT_EQ(AppendRenameEntry("", std::string(kRenameSectionSize, 'b')), std::nullopt);
}

TEST(AppendRenameEntry, RefusesASectionThatTheReadMayHaveCutShort) {
    // A read that does not fit returns the buffer's size less two, cut inside an
    // entry: writing that back would lose the entries after it.
    const std::string cut(kRenameSectionSize - 2, 'a');
    EXPECT_EQ(AppendRenameEntry(cut, "N"), std::nullopt);
    EXPECT_EQ(AppendRenameEntry(cut.substr(1), "N"),
              std::string(kRenameSectionSize - 3, 'a') + "N\0\0"s);
}

}  // namespace
}  // namespace qs
