/*
 * Checks the rule by which a source file may be moved instead of copied: at most one line of the
 * script may use it, since a moved file is gone for the next line. MovableSources takes the script
 * line by line through Take, and MayMove then answers for one source. Where the lines leave doubt,
 * through short names, letters of unknown case or more entries than it keeps, the expected answer
 * is false. Each row of the table builds its own object, so nothing carries over between rows.
 */
#include "install/core/movable_sources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code_pages.h"

namespace qs {
namespace {

// Two spellings of one path count as the same file: letter case, ".\" parts and a trailing dot or
// blank make no difference. A false answer need not mean that a second use was found; several rows
// expect it merely because one cannot be ruled out.
TEST(MovableSources, MovesOnlyWhatOneLineUsesOnce) {
    struct Case {
        const char* what;
        // The order of the lines matters once a folder has more names than the bound, as the rows
        // built by manyNames show.
        std::vector<std::string> script;
        const char* source;
        bool movable;
        // Tells whether "File Copy x64" lines count. The same two lines for a.dll give true
        // without it, since only the plain line uses the file, and false with it.
        bool wow64 = false;
        // The short name a search returned with the source ("" for none);
        // nullptr when no search told it.
        const char* shortName = "";
    };
    // A folder of more lines than the bound keeps, all in ascending order but
    // for the last, which comes again or out of order.
    auto manyNames = [](const char* last) {
        std::vector<std::string> script;
        // Runs up to and including the bound, which makes one name more than is kept.
        for (size_t i = 0; i <= MovableSources::kMaxNames; ++i) {
            char name[32];
            // The padding to five digits makes the order of the text that of the numbers: n00009
            // comes before n00010, while n10 would come before n9.
            std::snprintf(name, sizeof name, "File Copy: d\\n%05zu.txt", i);
            script.emplace_back(name);
        }
        // "n00007.txt" repeats a name and "a.txt" sorts before the names with n. Either breaks the
        // ascending order, and the folder as a whole loses its answer: with n00007 repeated,
        // n00009 is refused too, though one line names it.
        if (last != nullptr) script.push_back(std::string("File Copy: d\\") + last);
        return script;
    };
    auto manyPatterns = [] {
        std::vector<std::string> script;
        // One pattern more than the bound. The file asked for, d\a.0, matches only d\*.0, so the
        // refusal comes from the number of patterns and not from an overlap.
        for (size_t i = 0; i <= MovableSources::kMaxPatterns; ++i)
            script.push_back("File Copy: d\\*." + std::to_string(i));
        return script;
    };
    const std::string product = "File Copy: Qshot6.exe";
    // Patterns are held against both names of a file. With the short name INDEX~1.HTM,
    // d\index.html matches *.html by its long name and *.htm by its short one, which makes two
    // uses. With "" for the short name only *.html matches, and the file may move. With nullptr
    // even *.dll beside d\a.txt is enough to refuse, as the unknown short name might match.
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
        {"a few names in any order",
         {"File Copy: readme.txt", "File Copy: HomePage.url"},
         "homepage.url",
         true},
        {"a few names in any order, one twice",
         {"File Copy: d\\b.txt", "File Copy: d\\a.txt", "File Copy: d\\B.txt"},
         "d\\b.txt",
         false},
        {"many names in ascending order", manyNames(nullptr), "d\\n00007.txt", true},
        {"many names, the last again", manyNames("n00007.txt"), "d\\n00009.txt", false},
        {"many names, the last out of order", manyNames("a.txt"), "d\\a.txt", false},
        {"a pattern that cannot match its name",
         {"File Copy: d\\a.txt", "File Copy: d\\*.dll"},
         "d\\a.txt",
         true},
        {"a pattern that may match its name",
         {"File Copy: d\\a.txt", "File Copy: d\\*.TXT"},
         "d\\A.txt",
         false},
        {"a pattern that may match its short name",
         {"File Copy: d\\index.html", "File Copy: d\\*.htm"},
         "d\\index.html",
         false,
         false,
         "INDEX~1.HTM"},
        {"a pattern beside it, its short name untold",
         {"File Copy: d\\a.txt", "File Copy: d\\*.dll"},
         "d\\a.txt",
         false,
         false,
         nullptr},
        {"a line that names its short name",
         {"File Copy: d\\a b.txt", "File Copy: d\\ab.txt"},
         "d\\a b.txt",
         false,
         false,
         "AB.TXT"},
        {"a pattern before it", {"File Copy: d\\?.txt", "File Copy: d\\z.txt"}, "d\\z.txt", false},
        {"a pattern alone in its folder",
         {"File Copy: d\\*.txt", "File Copy: a.txt"},
         "D\\x.TXT",
         true},
        {"two patterns that part its folder",
         {"File Copy: d\\*.flt", "File Copy: d\\*.ini"},
         "d\\item0001.flt",
         true},
        {"two patterns that may both match it",
         {"File Copy: d\\*.flt", "File Copy: d\\item*"},
         "d\\item0001.flt",
         false},
        {"a second pattern that matches its short name",
         {"File Copy: d\\*.html", "File Copy: d\\*.htm"},
         "d\\index.html",
         false,
         false,
         "INDEX~1.HTM"},
        {"the same two patterns with no short name",
         {"File Copy: d\\*.html", "File Copy: d\\*.htm"},
         "d\\index.html",
         true},
        {"more patterns than a folder keeps", manyPatterns(), "d\\a.0", false},
        {"more names beside a pattern than a folder keeps",
         [] {
             std::vector<std::string> script = {"File Copy: d\\*.dll"};
             // Again one more than the bound. No name here can match *.dll and d\n1.txt stands on
             // one line, so only the number of names can cause the refusal.
             for (size_t i = 0; i <= MovableSources::kMaxNamesBesidePattern; ++i)
                 script.push_back("File Copy: d\\n" + std::to_string(i) + ".txt");
             return script;
         }(),
         "d\\n1.txt", false},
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
        // The whole script goes in before the question, because a later line can use the file
        // again: "a.txt" alone may move, but not once "a.txt > b.txt" has followed.
        for (const std::string& line : c.script) sources.Take(line);
        // Keeps "no short name" apart from "not told": "" becomes a view that is present but
        // empty, nullptr becomes nullopt. A string_view must not be built from a null pointer,
        // hence the test.
        const std::optional<std::string_view> shortName =
            c.shortName ? std::optional<std::string_view>(c.shortName) : std::nullopt;
        EXPECT_EQ(sources.MayMove(c.source, shortName), c.movable) << c.what;
    }
}

}  // namespace
}  // namespace qs
