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
    // Read back without the blank, as a section's name, as a comment.
    EXPECT_EQ(DeletionEntry("C:\\Q\\a.dll "), std::nullopt);
    EXPECT_EQ(RenameEntry("\tC:\\Q\\a.new", "C:\\Q\\a.dll"), std::nullopt);
    EXPECT_EQ(RenameEntry("C:\\Q\\a.new", "[Q]"), std::nullopt);
    EXPECT_EQ(RenameEntry("C:\\Q\\a.new", ";Q"), std::nullopt);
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

// The entry goes after the section's last entry, each line new ending in
// CR LF; every other byte of the file stays where it was.
TEST(AddRenameEntry, AddsTheLineAfterTheSectionsLastEntryAndKeepsEveryOtherByte) {
    struct Case {
        const char* name;
        std::string file;
        std::string added;
    };
    const std::string entry = "NUL=C:\\x\r\n";
    const Case cases[] = {
        {"no file", "", "[rename]\r\n" + entry},
        {"no section", "[boot]\r\nshell=explorer.exe\r\n",
         "[boot]\r\nshell=explorer.exe\r\n[rename]\r\n" + entry},
        {"no section, the last line without its end", "[boot]\nshell=caf\xE9",
         "[boot]\nshell=caf\xE9\r\n[rename]\r\n" + entry},
        {"a section before another, with a comment, a blank line and LF alone",
         "[RENAME]\n; kept\nC:\\b=C:\\a\n\n[other]\nk=v\n",
         "[RENAME]\n; kept\nC:\\b=C:\\a\n" + entry + "\n[other]\nk=v\n"},
        {"a section with nothing in it but a comment", "[rename]\r\n; none yet\r\n",
         "[rename]\r\n" + entry + "; none yet\r\n"},
        {"the section's name, the last line without its end", "x=1\r\n[rename]",
         "x=1\r\n[rename]\r\n" + entry},
        {"a line without an equals sign is an entry", "[rename]\r\nno equals sign\r\n;c\r\n",
         "[rename]\r\nno equals sign\r\n" + entry + ";c\r\n"},
        {"a file in UTF-8", "\xEF\xBB\xBF[rename]\r\n", "\xEF\xBB\xBF[rename]\r\n" + entry},
        {"only the mark of UTF-8", "\xEF\xBB\xBF", "\xEF\xBB\xBF[rename]\r\n" + entry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddRenameEntry(c.file, "NUL=C:\\x"), c.added);
    }
    EXPECT_EQ(AddRenameEntry("\xFF\xFE[\0"s, "NUL=C:\\x"), std::nullopt) << "UTF-16";
}

// The limit is that of the section as the profile functions read it: its
// entries without blanks around them, comments and blank lines left out.
TEST(AddRenameEntry, KeepsTheLimitOfTheSectionAsTheProfileFunctionsReadIt) {
    const std::string entry = "NUL=C:\\x";
    std::optional<RenameSection> section =
        ReadRenameSection("[rename]\r\n  C:\\b =  C:\\a \r\n;c\r\n\r\nno value\r\n[x]\r\ny=1\r\n");
    ASSERT_TRUE(section);
    EXPECT_EQ(section->read, "C:\\b=C:\\a\0no value\0"s);

    // Filled up to the last byte of the buffer, with padding of blanks and
    // comments that the read leaves out.
    // The line, its zero, the entry, its zero and the final zero fill it.
    const std::string line = std::string(kRenameSectionSize - entry.size() - 4, 'a') + "=";
    const std::string fits = "[rename]\r\n;" + std::string(100, 'c') + "\r\n   " + line + "   \r\n";
    EXPECT_TRUE(AddRenameEntry(fits, entry));
    EXPECT_EQ(AddRenameEntry("[rename]\r\na" + line + "\r\n", entry), std::nullopt);
    // A read that would have been cut short.
    EXPECT_EQ(
        AddRenameEntry("[rename]\r\n" + std::string(kRenameSectionSize - 3, 'a') + "\r\n", "N"),
        std::nullopt);
}

}  // namespace
}  // namespace qs
