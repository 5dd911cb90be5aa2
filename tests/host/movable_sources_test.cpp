#include "install/core/movable_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_pages.h"

namespace qs {
namespace {

TEST(MovableSources, MovesOnlyWhatOneLineUsesOnce) {
    struct Case {
        const char* what;
        std::vector<std::string> script;
        const char* source;
        bool movable;
        bool wow64 = false;
    };
    const std::string product = "File Copy: Qshot6.exe";
    const Case cases[] = {
        {"one line", {product, "File Copy: readme.txt"}, "readme.txt", true},
        {"asked in another spelling", {"File Copy: Help\\Index.htm"}, ".\\help\\index.htm.", true},
        {"renamed by its line", {"File Copy: x64\\a.dll > a.dll"}, "x64\\a.dll", true},
        {"a probed library", {"File Copy ind: msvcr.dll"}, "msvcr.dll", true},
        {"a sub-folder's ascending lines",
         {"File Copy: d\\a.txt", "File Copy: d\\b.txt", "File Copy: e\\a.txt"},
         "d\\a.txt",
         true},
        {"two lines", {"File Copy: a.txt", "File Copy: a.txt > b.txt"}, "a.txt", false},
        {"two lines, other spellings",
         {"File Copy: d\\A.TXT", "File Copy: D\\.\\a.txt "},
         "d\\a.txt",
         false},
        {"names out of order", {"File Copy: d\\b.txt", "File Copy: d\\a.txt"}, "d\\b.txt", false},
        {"a pattern in its folder",
         {"File Copy: d\\a.txt", "File Copy: d\\*.dll"},
         "d\\a.txt",
         false},
        {"a pattern before it", {"File Copy: d\\?.txt", "File Copy: d\\z.txt"}, "d\\z.txt", false},
        {"a pattern alone in its folder",
         {"File Copy: d\\*.txt", "File Copy: a.txt"},
         "D\\x.TXT",
         true},
        {"two patterns in its folder",
         {"File Copy: d\\*.txt", "File Copy: d\\*.dll"},
         "d\\x.txt",
         false},
        {"setup.exe in the way of no order",
         {"File Copy: Qshot6.exe", "File Copy: setup.exe > QshUnInst.exe", "File Copy: readme.txt"},
         "readme.txt",
         true},
        {"a pattern in another folder",
         {"File Copy: *.txt", "File Copy: d\\a.txt"},
         "d\\a.txt",
         true},
        {"a short name in its folder",
         {"File Copy: d\\LONGNA~1.TXT", "File Copy: d\\z.txt"},
         "d\\z.txt",
         false},
        {"a short name in a folder part",
         {"File Copy: SUBFOL~1\\a.txt", "File Copy: e\\b.txt"},
         "e\\b.txt",
         false},
        {"a character of no known case",
         {"File Copy: d\\\xC9t\xE9.txt", "File Copy: d\\z.txt"},
         "d\\z.txt",
         false},
        {"asked with a short name", {"File Copy: d\\longname.txt"}, "d\\LONGNA~1.TXT", false},
        {"no line names its folder", {"File Copy: d\\a.txt"}, "e\\a.txt", false},
        {"after the folder's last name", {"File Copy: d\\a.txt"}, "d\\b.txt", false},
        {"the running setup", {"File Copy: setup.exe > QshUnInst.exe"}, "SETUP.EXE", false},
        {"the script itself", {"File Copy: QshUnInst.log > old.log"}, "qshuninst.log", false},
        {"a refused line uses nothing",
         {"File Copy: ..\\a.txt", "File Copy: a.txt"},
         "a.txt",
         true},
        {"a 64-bit line on 32-bit Windows",
         {"File Copy x64: a.dll", "File Copy: a.dll"},
         "a.dll",
         true},
        {"a 64-bit line on 64-bit Windows",
         {"File Copy x64: a.dll", "File Copy: a.dll"},
         "a.dll",
         false,
         true},
    };
    for (const Case& c : cases) {
        MovableSources sources(c.wow64, test::SingleByte());
        for (const std::string& line : c.script) sources.Take(line);
        EXPECT_EQ(sources.MayMove(c.source), c.movable) << c.what;
    }
}

}  // namespace
}  // namespace qs
