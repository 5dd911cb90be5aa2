/*
 * Checks the text rules that find the installed folder, the Program Files folder and the folder
 * setup runs from. They cut strings at backslashes, and these cases use the single-byte rule,
 * where each 0x5C byte is a separator.
 */
#include "setup/core/install_paths.h"

#include <gtest/gtest.h>

#include "code_pages.h"

namespace qs {
namespace {

TEST(ChooseInstalledFolder, PathFirstThenAppPathsCutBeforeTheExecutable) {
    struct Case {
        const char* path;
        const char* appPath;
        const char* expected;
    };
    // A Path that is not empty wins, and AppPath is then ignored. Otherwise the text before
    // "Qshot6.exe" is kept without its separator: "C:\Tools\Qshot6.exe" gives "C:\Tools". With two
    // backslashes before the name both go, while Path loses just one. An empty result means that
    // no folder was found.
    const Case cases[] = {
        {"C:\\Program Files\\Quillshot 6", "D:\\Other\\Qshot6.exe",
         "C:\\Program Files\\Quillshot 6"},
        {"C:\\Q\\", "", "C:\\Q"},
        {"C:\\Q\\\\", "", "C:\\Q\\"},  // only one backslash goes
        {"C:\\", "", "C:"},
        {"C:\\Q/", "", "C:\\Q/"},  // a slash stays
        {"", "C:\\Tools\\Qshot6.exe", "C:\\Tools"},
        {"", "C:\\TOOLS\\QSHOT6.EXE", ""},  // the name is compared case-sensitively
        {"", "C:\\Tools\\qshot6.exe", ""},
        {"", "C:\\A\\Qshot6.exe\\B\\Qshot6.exe", "C:\\A"},  // the first occurrence
        {"", "C:\\\\Qshot6.exe", "C:"},
        {"", "\\Qshot6.exe", ""},
        {"", "Qshot6.exe", ""},
        {"", "\"C:\\Tools\\Qshot6.exe\"", "\"C:\\Tools"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Path=") + c.path + " AppPath=" + c.appPath);
        EXPECT_EQ(ChooseInstalledFolder(c.path, c.appPath, test::SingleByte()), c.expected);
    }
}

TEST(ProgramFilesBesideWindows, CutsAfterTheFirstBackslash) {
    struct Case {
        const char* windows;
        const char* expected;
    };
    // For "D:\Sys\Windows" the cut falls after "D:\", so "Sys" is dropped too.
    const Case cases[] = {
        {"C:\\WINDOWS", "C:\\Program Files"},
        {"D:\\Sys\\Windows", "D:\\Program Files"},
        {"C:\\", "C:\\Program Files"},
        {"WINDOWS", "WINDOWSProgram Files"},  // no backslash: the directory stays whole
        {"", "Program Files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(ProgramFilesBesideWindows(c.windows, test::SingleByte()), c.expected);
    }
}

TEST(FolderOfProgram, TakesTheTextBeforeTheLastBackslash) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // The backslash itself is not kept, so a program in the root gives "C:" and not "C:\". Forward
    // slashes do not count, which leaves nothing of "C:/Downloads/setup.exe".
    const Case cases[] = {
        {"C:\\Downloads\\Quillshot\\setup.exe", "C:\\Downloads\\Quillshot"},
        {"C:\\setup.exe", "C:"},
        {"\\\\server\\share\\setup.exe", "\\\\server\\share"},
        {"C:/Downloads/setup.exe", ""},
        {"setup.exe", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderOfProgram(c.path, test::SingleByte()), c.expected);
    }
}

}  // namespace
}  // namespace qs
