/*
 * Checks that a script would install both the program and its uninstaller under their expected
 * names. An EssentialsScan is built for one kind of Windows, takes the script line by line through
 * Take, and then answers through Found.
 */
#include "install/core/script_essentials.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_pages.h"

namespace qs {
namespace {

TEST(EssentialsScan, FindsTheLinesThatInstallTheProductAndTheUninstaller) {
    struct Case {
        const char* what;
        std::vector<std::string> script;
        bool wow64;
        ScriptEssentials found;
    };
    // The uninstaller is setup.exe copied under another name, so the target decides. That is also
    // why a product renamed to Qshot.exe is not found.
    const std::string product = "File Copy: Qshot6.exe",
                      uninstaller = "File Copy: setup.exe > QshUnInst.exe";
    // Names are compared as Windows would resolve them: "qshot?.EXE" matches Qshot6.exe, and
    // ".\qshuninst.exe." loses its "." folder and its trailing dot.
    const Case cases[] = {
        {"both", {product, uninstaller}, false, {true, true}},
        {"by pattern and another spelling",
         {"File Copy: qshot?.EXE", "File Copy: setup.exe > .\\qshuninst.exe."},
         false,
         {true, true}},
        {"no uninstaller line", {product}, false, {true, false}},
        {"no product line", {uninstaller, "File Copy: Qshot6Man.chm"}, false, {false, true}},
        {"in a sub-folder only", {"File Copy: bin\\Qshot6.exe", uninstaller}, false, {false, true}},
        {"renamed away", {"File Copy: Qshot6.exe > Qshot.exe", uninstaller}, false, {false, true}},
        // Setup reads a script with lone CR ends as one line of no kind.
        {"lone CR ends", {"# 6.31\r" + product + "\r" + uninstaller}, false, {false, false}},
        {"on 64-bit Windows only",
         {"File Copy x64: Qshot6.exe", uninstaller},
         false,
         {false, true}},
        {"on 64-bit Windows", {"File Copy x64: Qshot6.exe", uninstaller}, true, {true, true}},
        {"a line setup refuses", {"File Copy: ..\\Qshot6.exe", uninstaller}, false, {false, true}},
        {"a line of another kind",
         {"File Overwrite: Qshot6.exe", uninstaller},
         false,
         {false, true}},
    };
    for (const Case& c : cases) {
        // What was found adds up over the lines, so each row needs a scan of its own.
        EssentialsScan scan(c.wow64, test::SingleByte());
        for (const std::string& line : c.script) scan.Take(line);
        EXPECT_EQ(scan.Found().product, c.found.product) << c.what;
        EXPECT_EQ(scan.Found().uninstaller, c.found.uninstaller) << c.what;
    }
}

}  // namespace
}  // namespace qs
