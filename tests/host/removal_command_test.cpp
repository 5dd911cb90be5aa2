#include "uninstall/core/removal_command.h"

#include <gtest/gtest.h>

#include "code_pages.h"

namespace qs {
namespace {

// A path without blanks stays bare, so quotes cannot be expected around every argument.
TEST(QuoteArgument, QuotesOnlyTextWithABlankOrATab) {
    EXPECT_EQ(QuoteArgument("C:\\Temp\\uni1.tmp"), "C:\\Temp\\uni1.tmp");
    EXPECT_EQ(QuoteArgument("C:\\Program Files\\Q\\QshUnInst.exe"),
              "\"C:\\Program Files\\Q\\QshUnInst.exe\"");
    EXPECT_EQ(QuoteArgument("C:\\a\tb"), "\"C:\\a\tb\"");
}

TEST(RemovalCommandLine, NamesTheCopyThenDelselfAndTheUninstallerThenWhatItPassesOn) {
    struct Case {
        const char* copy;
        const char* uninstaller;
        RemovalSwitches switches;
        const char* line;
    };
    const Case cases[] = {
        {"C:\\Temp\\uni1A.tmp",
         "C:\\Program Files\\Quillshot 6\\QshUnInst.exe",
         {},
         "C:\\Temp\\uni1A.tmp -delself \"C:\\Program Files\\Quillshot 6\\QshUnInst.exe\""},
        {"C:\\Temp\\uni1A.tmp",
         "C:\\Program Files\\Quillshot 6\\QshUnInst.exe",
         {.silent = true},
         "C:\\Temp\\uni1A.tmp -delself \"C:\\Program Files\\Quillshot 6\\QshUnInst.exe\" -s"},
        {"C:\\Users\\A B\\Temp\\uni2.tmp",
         "C:\\Q6\\QshUnInst.exe",
         {},
         "\"C:\\Users\\A B\\Temp\\uni2.tmp\" -delself C:\\Q6\\QshUnInst.exe"},
        {"C:\\T\\uni3.tmp",
         "C:\\Q6\\QshUnInst.exe",
         {.silent = true, .quiet = true, .handOver = HandOver{0x1A4, 0x2C, 0x3F0}},
         "C:\\T\\uni3.tmp -delself C:\\Q6\\QshUnInst.exe -s -quiet -handover 1A4 2C 3F0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(RemovalCommandLine(c.copy, c.uninstaller, c.switches), c.line);
    }
}

// Only the folder that the uninstaller made for the copy is the copy's to
// remove at the restart; a copy anywhere else leaves its folder alone.
TEST(OwnRemovalFolder, IsAPrefixedFolderRightInsideTheTemporaryFolder) {
    struct Case {
        const char* copy;
        const char* temp;
        const char* folder;
    };
    // The comparison ignores case and a missing backslash after the temporary folder, but the
    // result keeps the spelling of the copy's path. A folder named just uni is refused. So is
    // everything when the temporary folder is empty, or else a folder in the root of the drive
    // could match.
    const Case cases[] = {
        {"C:\\Temp\\uni1A2B.tmp\\uni3C.tmp", "C:\\Temp\\", "C:\\Temp\\uni1A2B.tmp"},
        {"C:\\Temp\\UNI1A2B.TMP\\uni3C.tmp", "c:\\temp", "C:\\Temp\\UNI1A2B.TMP"},
        {"C:\\Users\\A B\\Temp\\uni7.tmp\\uni8.tmp", "C:\\Users\\A B\\Temp\\",
         "C:\\Users\\A B\\Temp\\uni7.tmp"},
        // A copy of an earlier uninstaller lies in the temporary folder itself.
        {"C:\\Temp\\uni3C.tmp", "C:\\Temp\\", ""},
        // Deeper, beside, or named otherwise: not the copy's own.
        {"C:\\Temp\\uni1.tmp\\sub\\uni3C.tmp", "C:\\Temp\\", ""},
        {"C:\\Other\\uni1.tmp\\uni3C.tmp", "C:\\Temp\\", ""},
        {"C:\\Temp\\Quillshot\\uni3C.tmp", "C:\\Temp\\", ""},
        {"C:\\Temp\\uni\\uni3C.tmp", "C:\\Temp\\", ""},
        {"uni3C.tmp", "", ""},
        {"\\uni1.tmp\\uni3C.tmp", "", ""},
    };
    // An empty result means that there is no folder to remove.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy);
        EXPECT_EQ(OwnRemovalFolder(c.copy, c.temp, test::SingleByte()), c.folder);
    }
}

}  // namespace
}  // namespace qs
