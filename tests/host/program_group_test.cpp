/*
 * Checks how the program group is recovered from a line of text that records a shortcut.
 * MatchingFolders first prepares the Programs and Startup folders for comparison, and
 * ProgramGroupOfLine then matches a line against them. So the folders have to go through
 * MatchingFolders before any line is examined.
 */
#include "setup/core/program_group.h"

#include <gtest/gtest.h>

#include "code_pages.h"

namespace qs {
namespace {

const char kPrograms[] = "C:\\Users\\Ann\\Start Menu\\Programs";
const char kStartup[] = "C:\\Users\\Ann\\Start Menu\\Programs\\Startup";

// The added backslash keeps a folder such as ProgramsX from passing as Programs. Startup gets
// none, and one that is already there is not doubled.
TEST(MatchingFolders, LowerCasesBothAndEndsProgramsWithABackslash) {
    ShortcutFolders folders = MatchingFolders(kPrograms, kStartup, test::SingleByte());
    EXPECT_EQ(folders.programs, "c:\\users\\ann\\start menu\\programs\\");
    EXPECT_EQ(folders.startup, "c:\\users\\ann\\start menu\\programs\\startup");
    EXPECT_EQ(MatchingFolders("C:\\P\\", "", test::SingleByte()).programs, "c:\\p\\");
    EXPECT_EQ(MatchingFolders("", "", test::SingleByte()).programs, "\\");
}

TEST(ProgramGroupOfLine, NamesTheGroupOfAShortcutInPrograms) {
    const ShortcutFolders folders = MatchingFolders(kPrograms, kStartup, test::SingleByte());
    // Empty text and no value differ: empty means a shortcut right in Programs, no value means
    // that the line yields no group at all.
    struct Case {
        std::string line;
        std::optional<std::string> group;
    };
    // Lines built on this begin with the exact prefix and lie in Programs, so what follows decides
    // the outcome.
    const std::string p = std::string("Shell Link: ") + kPrograms + "\\";
    const Case cases[] = {
        {p + "Quillshot 6\\Quillshot 6.lnk", "Quillshot 6"},
        {p + "Graphics\\Quillshot\\Help.lnk", "Graphics\\Quillshot"},
        {p + "Quillshot 6.lnk", ""},  // directly in Programs: no group
        // The folders are compared ignoring case; the group keeps the line's case.
        {"Shell Link: c:\\USERS\\ann\\START MENU\\Programs\\My Tools\\Q.lnk", "My Tools"},
        {p + "Startup\\Quillshot 6.lnk", std::nullopt},
        {p + "STARTUP\\Sub\\Q.lnk", std::nullopt},
        // The Startup folder's whole path counts, wherever it stands in the path,
        // even as the beginning of a longer name.
        {p + "Startup Tools\\Q.lnk", std::nullopt},
        {p + "Tools\\Startup\\Q.lnk", "Tools\\Startup"},
        {"Shell Link: C:\\Users\\Ann\\Desktop\\Quillshot 6.lnk", std::nullopt},
        {"Shell Link: C:\\Users\\Ann\\Start Menu\\ProgramsX\\Q\\Q.lnk", std::nullopt},
        {"shell link: " + std::string(kPrograms) + "\\Q\\Q.lnk", std::nullopt},  // prefix case
        {"Made Dir: " + std::string(kPrograms) + "\\Q", std::nullopt},
        {" Shell Link: " + std::string(kPrograms) + "\\Q\\Q.lnk", std::nullopt},
        {"Shell Link: ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ProgramGroupOfLine(c.line, folders, test::SingleByte()), c.group);
    }
}

// Without a Startup folder even a shortcut that lies in a group below Programs yields no value, so
// the caller cannot tell this from a line that names no group.
TEST(ProgramGroupOfLine, AnUnreadableStartupFolderMatchesNothing) {
    const ShortcutFolders folders = MatchingFolders(kPrograms, "", test::SingleByte());
    EXPECT_EQ(ProgramGroupOfLine(std::string("Shell Link: ") + kPrograms + "\\Q\\Q.lnk", folders,
                                 test::SingleByte()),
              std::nullopt);
}

}  // namespace
}  // namespace qs
