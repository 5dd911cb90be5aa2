/*
 * Checks the text rules for shortcuts: quotes around a path, the spelling of the program group,
 * and the list of folders to make for it.
 */
#include "install/core/shortcut_rules.h"

#include <gtest/gtest.h>

#include "code_pages.h"

namespace qs {
namespace {

// The two ends are handled apart, so a quote on one side alone goes too. A single quote is both
// ends at once and leaves nothing.
TEST(DropSurroundingQuotes, DropsOneAtEachEnd) {
    EXPECT_EQ(DropSurroundingQuotes("\"C:\\Q 6\\Qshot6.exe\""), "C:\\Q 6\\Qshot6.exe");
    EXPECT_EQ(DropSurroundingQuotes("\"C:\\Q\\a.exe"), "C:\\Q\\a.exe");
    EXPECT_EQ(DropSurroundingQuotes("C:\\Q\\a.exe\""), "C:\\Q\\a.exe");
    EXPECT_EQ(DropSurroundingQuotes("\"\"a\"\""), "\"a\"");
    EXPECT_EQ(DropSurroundingQuotes("\""), "");
    EXPECT_EQ(DropSurroundingQuotes(""), "");
}

// Blanks and separators are trimmed together in whatever order they come, as in " \t\Quillshot
// 6\". Doubled backslashes inside the name stay.
TEST(NormalizeProgramGroup, UsesBackslashesAndTrimsBothEnds) {
    struct Case {
        const char* group;
        const char* normal;
    };
    const Case cases[] = {
        {"/Tools/Quillshot 6/", "Tools\\Quillshot 6"},
        {"Quillshot 6", "Quillshot 6"},
        {" \t\\Quillshot 6\\\r\n", "Quillshot 6"},
        {"A\\\\B", "A\\\\B"},
        {"\\\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        EXPECT_EQ(NormalizeProgramGroup(c.group, test::SingleByte()), c.normal);
    }
}

// The order matters: Windows makes a folder only when its parent exists, so the outermost comes
// first and the group itself last.
TEST(ProgramGroupFolders, MakesEveryLevelBeforeTheGroup) {
    EXPECT_EQ(ProgramGroupFolders("C:\\P", "Tools\\Quillshot 6", test::SingleByte()),
              (std::vector<std::string>{"C:\\P\\Tools", "C:\\P\\Tools\\Quillshot 6"}));
    EXPECT_EQ(ProgramGroupFolders("C:\\P", "Quillshot 6", test::SingleByte()),
              (std::vector<std::string>{"C:\\P\\Quillshot 6"}));
    EXPECT_EQ(ProgramGroupFolders("C:\\P", "A\\B\\C", test::SingleByte()),
              (std::vector<std::string>{"C:\\P\\A", "C:\\P\\A\\B", "C:\\P\\A\\B\\C"}));
    // An empty group is the Programs folder itself.
    EXPECT_EQ(ProgramGroupFolders("C:\\P", "", test::SingleByte()),
              (std::vector<std::string>{"C:\\P\\"}));
}

}  // namespace
}  // namespace qs
