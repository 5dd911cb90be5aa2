#include "uninstall/core/removal_command.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(QuoteArgument, QuotesOnlyTextWithABlankOrATab) {
    EXPECT_EQ(QuoteArgument("C:\\Temp\\uni1.tmp"), "C:\\Temp\\uni1.tmp");
    EXPECT_EQ(QuoteArgument("C:\\Program Files\\Q\\QshUnInst.exe"),
              "\"C:\\Program Files\\Q\\QshUnInst.exe\"");
    EXPECT_EQ(QuoteArgument("C:\\a\tb"), "\"C:\\a\tb\"");
}

TEST(RemovalCommandLine, NamesTheCopyThenDelselfAndTheUninstaller) {
    struct Case {
        const char* copy;
        const char* uninstaller;
        bool silent;
        const char* line;
    };
    const Case cases[] = {
        {"C:\\Temp\\uni1A.tmp", "C:\\Program Files\\Quillshot 6\\QshUnInst.exe", false,
         "C:\\Temp\\uni1A.tmp -delself \"C:\\Program Files\\Quillshot 6\\QshUnInst.exe\""},
        {"C:\\Temp\\uni1A.tmp", "C:\\Program Files\\Quillshot 6\\QshUnInst.exe", true,
         "C:\\Temp\\uni1A.tmp -delself \"C:\\Program Files\\Quillshot 6\\QshUnInst.exe\" -s"},
        {"C:\\Users\\A B\\Temp\\uni2.tmp", "C:\\Q6\\QshUnInst.exe", false,
         "\"C:\\Users\\A B\\Temp\\uni2.tmp\" -delself C:\\Q6\\QshUnInst.exe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemovalCommandLine(c.copy, c.uninstaller, c.silent), c.line) << c.line;
}

}  // namespace
}  // namespace qs
