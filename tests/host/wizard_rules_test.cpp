/*
 * Pins down the wizard's decisions as plain functions of their arguments: the version text, what
 * to do with a chosen folder, the previous-copy hint and the checks on a group name. Some build on
 * each other: DestinationFor takes the kind of verdict that JudgeChosenFolder gives, and
 * IsGroupNameLongEnough is given what TrimBlanks returns. No window is opened, and the tests share
 * no changing state.
 */
#include "wizard/core/wizard_rules.h"

#include <gtest/gtest.h>

#include "code_pages.h"

namespace qs {
namespace {

const char kFormat[] = "Quillshot ver. %d.%02d.%02d %s\nLine two";

TEST(FormatVersionText, FillsTheTemplateFormatWithBetaOnlyForARevision) {
    struct Case {
        ProductVersion version;
        const char* expected;
    };
    // The fourth number appears only as a suffix, "Beta 3" for 3 and nothing for 0; the blank
    // before %s remains either way. %02d sets a minimum width, so 5 becomes 05 and 123 is not cut.
    const Case cases[] = {
        {{6, 70, 2, 0}, "Quillshot ver. 6.70.02 \nLine two"},
        {{6, 70, 2, 3}, "Quillshot ver. 6.70.02 Beta 3\nLine two"},
        {{6, 5, 123, 0}, "Quillshot ver. 6.05.123 \nLine two"},
        {{65535, 65535, 65535, 65535}, "Quillshot ver. 65535.65535.65535 Beta 65535\nLine two"},
        {{0, 0, 0, 0}, "Quillshot ver. 0.00.00 \nLine two"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatVersionText(kFormat, c.version), c.expected);
}

TEST(FormatVersionText, ReadsAnEditedFormatSafely) {
    struct Case {
        const char* format;
        const char* expected;
    };
    const ProductVersion v{6, 7, 8, 9};
    // Arguments are taken in order whatever the conversion letter, so a leading %s yields 6. Width
    // and the minus flag are honoured, %05s pads with blanks, and a huge width is capped instead
    // of overflowing.
    const Case cases[] = {
        {"", ""},
        {"100%% sure %d", "100% sure 6"},
        {"%s %d", "6 7"},                         // the arguments keep their order
        {"%d %d %d %d", "6 7 8 Beta 9"},          // the suffix written by a %d is the suffix
        {"%d %d %d %s %s %d", "6 7 8 Beta 9  "},  // past the fourth, nothing
        {"%x %n %p %", "%x %n %p %"},             // unknown conversions stay as written
        {"%5d|%-5d|%05s|", "    6|7    |    8|"},
        {"%999999999999999999999d", "                               6"},
        {"trailing %0", "trailing %0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatVersionText(c.format, v), c.expected);
    }
}

TEST(JudgeChosenFolder, KeepsOldVersionsOutAndNestsIntoFolderWithOtherThings) {
    struct Case {
        ChosenFolderFacts facts;
        FolderVerdict expected;
    };
    // The facts outrank one another: an old version refuses the folder even beside the product,
    // the product takes it whatever the count, and only then do the entries decide, 0 for Take and
    // 3 for TakeSubfolder.
    const Case cases[] = {
        {{false, false, 0}, FolderVerdict::Take},           // empty, new or vanished
        {{false, true, 12}, FolderVerdict::Take},           // an earlier installation
        {{false, false, 3}, FolderVerdict::TakeSubfolder},  // e.g. Program Files itself
        {{true, false, 5}, FolderVerdict::RefuseOldVersion},
        {{true, true, 5}, FolderVerdict::RefuseOldVersion},  // 5 and 6 side by side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.facts.holdsOldVersion << c.facts.holdsProduct << c.facts.entries);
        EXPECT_EQ(JudgeChosenFolder(c.facts), c.expected);
    }
}

TEST(DestinationFor, JoinsTheProductFolderWithOneSeparator) {
    EXPECT_EQ(DestinationFor("C:\\Program Files", FolderVerdict::TakeSubfolder, test::SingleByte()),
              "C:\\Program Files\\Quillshot 6");
    // A root already ends in a backslash, so none is added; with Take the folder comes back
    // unchanged, that backslash included.
    EXPECT_EQ(DestinationFor("D:\\", FolderVerdict::TakeSubfolder, test::SingleByte()),
              "D:\\Quillshot 6");
    EXPECT_EQ(DestinationFor("D:\\", FolderVerdict::Take, test::SingleByte()), "D:\\");
    EXPECT_EQ(DestinationFor("C:\\Apps\\Q6", FolderVerdict::Take, test::SingleByte()),
              "C:\\Apps\\Q6");
}

TEST(ShowsPreviousCopyHint, OnlyWhenSetupFoundAnEarlierInstallation) {
    EXPECT_TRUE(ShowsPreviousCopyHint(false, true));
    // The first flag suppresses the hint even when the second is set.
    EXPECT_FALSE(ShowsPreviousCopyHint(true, true));
    EXPECT_FALSE(ShowsPreviousCopyHint(false, false));
    EXPECT_FALSE(ShowsPreviousCopyHint(true, false));
}

TEST(GroupName, IsTrimmedAndNeedsThreeBytes) {
    struct Case {
        const char* typed;
        const char* trimmed;
        bool longEnough;
    };
    const Case cases[] = {
        {"  ab  ", "ab", false},
        {"abc", "abc", true},
        {"\t Quillshot 6 \r\n", "Quillshot 6", true},
        {" a b ", "a b", true},
        {"", "", false},
        {"   ", "", false},
        {"\xA0Qs\xA0", "\xA0Qs\xA0", true},               // a no-break space is not white space
        {"\x93\xFA\x96\x7B ", "\x93\xFA\x96\x7B", true},  // two double-byte characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Length is judged after trimming: "  ab  " has 6 bytes, but the 2 that remain are too
        // few. Bytes count, not characters, so two double-byte characters make 4 and pass.
        std::string trimmed = TrimBlanks(c.typed);
        EXPECT_EQ(trimmed, c.trimmed);
        EXPECT_EQ(IsGroupNameLongEnough(trimmed), c.longEnough);
    }
}

TEST(LastPathPart, TakesWhatFollowsTheLastBackslash) {
    EXPECT_EQ(LastPathPart("C:\\Users\\Ann\\Start Menu\\Programs\\Startup", test::SingleByte()),
              "Startup");
    EXPECT_EQ(LastPathPart("Startup", test::SingleByte()), "Startup");
    EXPECT_EQ(LastPathPart("C:\\Startup\\", test::SingleByte()), "");
    EXPECT_EQ(LastPathPart("", test::SingleByte()), "");
}

TEST(IsStartupFolderName, MatchesExactlyAndNeverAnEmptyName) {
    EXPECT_TRUE(IsStartupFolderName("startup", "startup"));
    EXPECT_FALSE(IsStartupFolderName("startup tools", "startup"));
    EXPECT_FALSE(IsStartupFolderName("programs\\startup", "startup"));
    // LastPathPart returns an empty string for a path ending in a backslash, so two empty names
    // must not count as a match.
    EXPECT_FALSE(IsStartupFolderName("", ""));
}

}  // namespace
}  // namespace qs
