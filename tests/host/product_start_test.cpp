/*
 * Checks how the path of the installed program, its command line and its starting folder are
 * derived from the installation folder.
 */
#include "setup/core/product_start.h"

#include <gtest/gtest.h>

#include "code_pages.h"

namespace qs {
namespace {

TEST(ProductStart, PassesThePathOnItsOwnAndQuotedInTheCommandLine) {
    struct Case {
        const char* folder;
        const char* program;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Quillshot 6", "C:\\Program Files\\Quillshot 6\\Qshot6.exe"},
        {"C:\\Q", "C:\\Q\\Qshot6.exe"},
        {"C:", "C:\\Qshot6.exe"},
        {"C:\\", "C:\\Qshot6.exe"},  // a root kept by the folder page
    };
    // The quotes keep a path with blanks one argument. The folder is passed on unchanged, with or
    // without its trailing backslash.
    for (const Case& c : cases) {
        ProgramStart start = ProductStart(c.folder, test::SingleByte());
        EXPECT_EQ(start.program, c.program);
        EXPECT_EQ(start.commandLine, std::string("\"") + c.program + "\"");
        EXPECT_EQ(start.folder, c.folder);
    }
}

}  // namespace
}  // namespace qs
