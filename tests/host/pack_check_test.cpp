#include "pack/core/package_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/core/file_names.h"

#include "pack_fixture.h"

namespace qs {
namespace {

using test::DemoPackage;
using test::MakePe;
using test::MemoryPackage;

// Joins the findings as they would be printed, one to a line. It serves failure messages, and an
// empty result means that there are no findings.
std::string All(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings) text += FormatFinding(f) + "\n";
    return text;
}

// Makes the package anew on each call, so changes to the memory package have to come before it. By
// default every byte is a character of its own; the tests about code pages build their index
// themselves.
std::vector<Finding> Check(const MemoryPackage& memory,
                           const LeadBytes& leadBytes = LeadBytes::SingleByte()) {
    Package package = memory.Make();
    PackageIndex index(package, leadBytes);
    return CheckPackage(index);
}

// The ground the other tests stand on: if this one fails, their findings may come from the demo
// package and not from what they changed.
TEST(CheckPackage, FindsNothingInTheDemoPackage) {
    std::vector<Finding> findings = Check(DemoPackage());
    EXPECT_TRUE(findings.empty()) << All(findings);
}

TEST(CheckPackage, FindsWhatSetupWouldSkipCutOrRefuse) {
    struct Case {
        const char* what;
        // Changes the case's own copy of the demo package, so no case sees what another one did.
        std::function<void(MemoryPackage&)> breakIt;
        const char* file;
        int line;
        Severity severity;
        // A part of the finding's text, chosen to tell this finding from others at the same line.
        const char* says;
    };
    const Severity E = Severity::Error, W = Severity::Warning;
    const Case cases[] = {
        // Prefixes that setup does not know.
        {"wrong case", [](auto& p) { p.script[3] = "File copy: readme.txt"; }, "QshUnInst.log", 4,
         E, "(letter case counts): setup knows no prefix here and skips"},
        {"no blank", [](auto& p) { p.script[3] = "File Copy:readme.txt"; }, "QshUnInst.log", 4, E,
         "no blank after the colon"},
        {"misspelled", [](auto& p) { p.script[3] = "File Cpoy: readme.txt"; }, "QshUnInst.log", 4,
         E, "which is no prefix; \"File Copy: \" is one"},
        {"leading blank", [](auto& p) { p.script[3] = " File Copy: readme.txt"; }, "QshUnInst.log",
         4, E, "begins with a blank before"},
        {"no colon", [](auto& p) { p.script[3] = "Make Dir help"; }, "QshUnInst.log", 4, E,
         "has no colon after \"Make Dir\""},
        // Bytes that setup reads otherwise than an editor shows them.
        {"long line", [](auto& p) { p.script.push_back("File Copy: " + std::string(600, 'x')); },
         "QshUnInst.log", 10, E, "the line has 611 characters; setup reads at most 511"},
        {"NUL byte", [](auto& p) { p.script[3] = std::string("File Copy: readme.txt\0x", 23); },
         "QshUnInst.log", 4, E, "a NUL byte at column 22"},
        {"Ctrl-Z byte", [](auto& p) { p.script[3] = "\x1A" + p.script[3]; }, "QshUnInst.log", 4, E,
         "setup stops reading the script there, and the 6 line(s)"},
        {"lone CR", [](auto& p) { p.script[2] = "File Copy: Qshot6Man.chm\rFile Copy: x.txt"; },
         "QshUnInst.log", 3, E, "a CR byte without LF"},
        {"UTF-8 mark on a line older setups skip",
         [](auto& p) { p.script[0] = "\xEF\xBB\xBF" + p.script[0]; }, "QshUnInst.log", 1, W,
         "setup programs of releases before UTF-8 scripts read the mark as part of this line"},
        // Names that setup refuses.
        {"drive", [](auto& p) { p.script[3] = "File Copy: C:\\Windows\\win.ini > win.ini"; },
         "QshUnInst.log", 4, E, "setup refuses the line: \"C:\\Windows\\win.ini\" names a drive"},
        {"climbs out", [](auto& p) { p.script[3] = "File Copy: readme.txt > ..\\readme.txt"; },
         "QshUnInst.log", 4, E, "climbs out of its folder"},
        {"stream", [](auto& p) { p.script[3] = "File Copy: readme.txt:secret"; }, "QshUnInst.log",
         4, E, "names a stream"},
        // Sources and patterns.
        {"missing source", [](auto& p) { p.script[3] = "File Copy: readme.text"; }, "QshUnInst.log",
         4, E, "the package has no file \"readme.text\": nothing is copied"},
        {"source elsewhere", [](auto& p) { p.script[6] = "File Copy: index.htm"; }, "QshUnInst.log",
         7, E, "The package has \"help\\index.htm\"."},
        {"note on a copy line", [](auto& p) { p.script[3] = "File Copy: readme.txt | note"; },
         "QshUnInst.log", 4, E, "does not cut notes off the lines it copies from"},
        // Setup goes on without a pattern's files; a file it is told to place is
        // another matter.
        {"no match", [](auto& p) { p.script[6] = "File Copy: help\\*.html"; }, "QshUnInst.log", 7,
         W, "the pattern \"help\\*.html\" matches no file"},
        {"pattern with target", [](auto& p) { p.script[6] = "File Copy: help\\*.htm > help"; },
         "QshUnInst.log", 7, E, "a pattern on a line with \">\""},
        {"folder as source", [](auto& p) { p.script[6] = "File Copy: help"; }, "QshUnInst.log", 7,
         E, "\"help\" is a folder of the package"},
        {"short name only", [](auto& p) { p.files["help\\old.html"] = "old"; }, "QshUnInst.log", 7,
         E, "only through the short name"},
        {"path too long",
         [](auto& p) { p.files["help\\" + std::string(230, 'n') + ".htm"] = "long"; },
         "QshUnInst.log", 7, E, "setup refuses paths over 259"},
        // Order on a fresh installation.
        {"no Make Dir", [](auto& p) { p.script.erase(p.script.begin() + 5); }, "QshUnInst.log", 6,
         E, "the folder \"help\" has not been made"},
        {"renaming copy first", [](auto& p) { std::swap(p.script[0], p.script[1]); },
         "QshUnInst.log", 1, E, "Setup makes it at line 2 (\"File Copy: Qshot6.exe\")"},
        {"two levels at once", [](auto& p) { p.script.push_back("Make Dir: plugins\\filters"); },
         "QshUnInst.log", 10, E, "setup makes one level at a time"},
        {"only on 32-bit Windows",
         [](auto& p) {
             p.script.insert(p.script.begin(), "File Copy x64: x64\\*.dll");
             std::swap(p.script[1], p.script[2]);
         },
         "QshUnInst.log", 2, E, "on 32-bit Windows, on a fresh installation"},
        // Kinds of files.
        {"x86 on x64 line",
         [](auto& p) {
             // The name stays and the contents become an x86 program, so the finding must come
             // from reading the file's header and not from its name or folder.
             p.files["x64\\QsThumb64.dll"] = MakePe({kMachineI386, true, std::nullopt});
         },
         "QshUnInst.log", 8, E, "is a program for x86 on a line that copies it on 64-bit"},
        {"no library", [](auto& p) { p.script.push_back("File Copy ind: readme.txt > msvcr.dll"); },
         "QshUnInst.log", 10, E, "\"readme.txt\" is not a library"},
        // The whole script.
        {"no uninstaller", [](auto& p) { p.script.erase(p.script.begin() + 1); }, "QshUnInst.log",
         1, E, "setup refuses the package as damaged and installs nothing (exit status 1)"},
        {"no product line", [](auto& p) { p.script[0] = "File Copy: Qshot6Man.chm"; },
         "QshUnInst.log", 1, E, "no line installs Qshot6.exe: setup refuses the package"},
        {"product on 64-bit Windows only",
         [](auto& p) { p.script[0] = "File Copy x64: Qshot6.exe"; }, "QshUnInst.log", 1, E,
         "no line installs Qshot6.exe on 32-bit Windows: setup refuses the package"},
        {"one target twice",
         [](auto& p) { p.script.push_back("File Copy: readme.txt > Qshot6Man.chm"); },
         "QshUnInst.log", 10, W, "\"Qshot6Man.chm\" is placed by line 3 too"},
        {"left after removal",
         [](auto& p) {
             p.files["plugins\\filters\\a.flt"] = "a";
             // The parent folder is named once, ahead of its sub-folder, and the warning stands at
             // the parent's line. Naming the parent again after the sub-folder avoids it, as "Make
             // Dir: old" does in the test of quiet lines below.
             p.script.insert(p.script.end(), {"Make Dir: plugins", "Make Dir: plugins\\filters",
                                              "File Copy: plugins\\filters\\*.flt"});
         },
         "QshUnInst.log", 10, W, "so it stays after the removal"},
        {"shortcut in the script",
         [](auto& p) { p.script.push_back("Shell Link: C:\\Users\\Public\\Desktop\\x.lnk"); },
         "QshUnInst.log", 10, W, "makes the uninstaller delete that file"},
        // The package's files.
        {"no product", [](auto& p) { p.files.erase("Qshot6.exe"); }, "Qshot6.exe", 1, E,
         "refuses the package as damaged"},
        {"no version",
         [](auto& p) {
             p.files["Qshot6.exe"] = MakePe({kMachineI386, false, std::nullopt});
         },
         "Qshot6.exe", 1, E, "has no version resource that setup can read"},
        {"version 0",
         [](auto& p) {
             p.files["Qshot6.exe"] = MakePe({kMachineI386, false, ProductVersion{0, 9, 0, 0}});
         },
         "Qshot6.exe", 1, E, "is 0.09.00.00: setup takes a major version of 0"},
        {"no script", [](auto& p) { p.hasScript = false; }, "QshUnInst.log", 1, E,
         "no install script"},
        {"no address", [](auto& p) { p.files["HomePage.url"] = "[InternetShortcut]\r\n"; },
         "HomePage.url", 1, W, "no line begins \"URL=http://\""},
        {"https address",
         [](auto& p) { p.files["HomePage.url"] = "URL=https://www.brackenfold.com/?a=b\r\n"; },
         "HomePage.url", 1, W, "this one begins \"URL=https://\""},
        {"no agreement", [](auto& p) { p.files.erase("agreement.txt"); }, "agreement.txt", 1, W,
         "shows an empty box"},
        {"long agreement",
         [](auto& p) { p.files["agreement.txt"] = std::string(1024 * 1024 + 1, 'a'); },
         "agreement.txt", 1, W, "the agreement has 1,048,577 bytes; the wizard shows its first"},
        {"LF agreement", [](auto& p) { p.files["agreement.txt"] = "Licence\r\nline two\nthree"; },
         "agreement.txt", 2, W, "breaks lines only at CR LF"},
        {"unused file", [](auto& p) { p.files["extra.dat"] = "x"; }, "extra.dat", 1, W,
         "no line of the script installs this file"},
        {"case clash", [](auto& p) { p.files["README.TXT"] = "x"; }, "readme.txt", 1, E,
         "differ only in letter case"},
        {"device name", [](auto& p) { p.files["help\\aux.htm"] = "x"; }, "help\\aux.htm", 1, E,
         "the device name aux"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh demo package for each case; the changes would pile up otherwise, and the line
        // numbers would no longer hold.
        MemoryPackage package = DemoPackage();
        c.breakIt(package);
        const std::vector<Finding> findings = Check(package);
        bool found = false;
        for (const Finding& f : findings) {
            // File, line, severity and text have to fit one and the same finding. Other findings
            // may stand beside it, since one change can have several effects.
            found |= f.file == c.file && f.line == c.line && f.severity == c.severity &&
                     f.text.find(c.says) != std::string::npos;
        }
        EXPECT_TRUE(found) << "no " << c.file << ":" << c.line << " finding with \"" << c.says
                           << "\" in\n"
                           << All(findings);
        // This weighs most for the warnings: such a case must bring no error at all, at any line.
        // For an error case it follows from the finding above.
        EXPECT_EQ(HasErrors(findings), c.severity == Severity::Error) << All(findings);
    }
}

// A folder of an earlier layout above the line that makes the installation
// folder is made on an upgrade only, for the uninstaller: nothing goes into it.
// Setup ends an installation as incomplete for every file that it was told to
// place and could not, whatever stopped it; a pattern that finds nothing, a
// folder that cannot be made or a line it refuses count against nothing.
TEST(CheckPackage, ForetellsTheIncompleteInstallationOfEveryFileNotPlaced) {
    struct Case {
        const char* line;
        // Whether the finding must say that setup ends with exit status 1603.
        bool incomplete;
    };
    // Near pairs show where the limit runs. "help" alone names a folder and counts for nothing,
    // but "help > help.txt" asks for a file that cannot be placed. "*.nothing" is a pattern
    // without a match, while "*.txt > all.txt" has a target and counts. A wildcard in the folder
    // part, as in "h*\index.htm", does not make the line a pattern that may find nothing.
    const Case cases[] = {
        {"File Copy: readme.text", true},
        {"File Copy: readme.txt > star*.txt", true},
        {"File Copy: readme.txt > bar|x.txt", true},
        {"File Copy: *.txt > all.txt", true},
        {"File Copy: readme.txt > help", true},
        {"File Copy: help > help.txt", true},
        {"File Copy: h*\\index.htm", true},
        {"File Copy: readme.txt > none\\readme.txt", true},
        {"File Copy: help", false},
        {"File Copy: *.nothing", false},
        {"File Copy: readme.txt > ..\\readme.txt", false},
        {"Make Dir: plugins\\filters", false},
        {"Make Dir: a|b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MemoryPackage package = DemoPackage();
        package.script.push_back(c.line);
        const std::vector<Finding> findings = Check(package);
        // The case's line was pushed last, so the size of the script is its number, counted from
        // 1.
        const int line = static_cast<int>(package.script.size());
        // Takes the first finding at that line. The file is compared as well, because findings
        // about other files have line numbers of their own.
        auto finding = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) {
            return f.file == "QshUnInst.log" && f.line == line;
        });
        // ASSERT and not EXPECT, since the next statement reads through the iterator. A failure
        // here ends the test, and the cases after it are not run.
        ASSERT_NE(finding, findings.end()) << All(findings);
        EXPECT_EQ(finding->text.find("(exit status 1603)") != std::string::npos, c.incomplete)
            << finding->text;
    }
}

TEST(CheckPackage, KeepsCommentsUpgradeOnlyFoldersAndThe64BitReplacementQuiet) {
    // Order matters in these insertions. The three folder lines go above the first copy, with
    // "old" again after "old\deep". Index 5 then lies behind them and the first two demo lines,
    // ahead of the x64 line, so the 64-bit library comes after the x86 one. The "#" line goes in
    // last to be first, and holds "File Copy: " in its middle, where it is no prefix.
    MemoryPackage package = DemoPackage();
    package.script.insert(package.script.begin(),
                          {"Make Dir: old", "Make Dir: old\\deep", "Make Dir: old"});
    package.files["QsThumb64.dll"] = MakePe({kMachineI386, true, std::nullopt});
    package.script.insert(package.script.begin() + 5, "File Copy: QsThumb64.dll");
    package.script.insert(package.script.begin(),
                          "# Quillshot 6.30, for publishers: File Copy: lines");
    package.script.push_back("");
    package.script.push_back("; made by hand");
    std::vector<Finding> findings = Check(package);
    EXPECT_TRUE(findings.empty()) << All(findings);
}

// A name whose second character ends in the byte of "\" in code page 932: a file
// of the package's own folder on Japanese Windows, where a single-byte reading
// takes it for a file in a folder that the package does not have.
TEST(CheckPackage, ReadsNamesInTheCodePageOfTheInstallingWindows) {
    MemoryPackage package = DemoPackage();
    // Two characters of two bytes each: 8B 40 and 94 5C. The 5C is the second byte of a character
    // here, and a backslash to a reader that goes byte by byte.
    const std::string name = "\x8B\x40\x94\x5C.txt";
    package.script.push_back("File Copy: " + name);
    Package made = package.Make();
    made.entries.erase(
        std::remove_if(made.entries.begin(), made.entries.end(),
                       [](const PackageEntry& e) { return e.name == "\x8B\x40\x94"; }),
        made.entries.end());
    // The size 4 agrees with the four bytes of "text" that the reader below returns for this name.
    made.entries.push_back({name, false, 4});
    // The old reader is copied first and captured by value, because made.read is about to be
    // replaced: a lambda that called made.read would call itself.
    auto read = made.read;
    made.read = [read, name](const std::string& file, uint64_t offset, size_t count) {
        return file == name ? std::string("text").substr(0, count) : read(file, offset, count);
    };
    // The same package is read twice, so the code page alone decides. In 932 the name is found as
    // one file; in 1252 its 5C divides it into folder and file, and there must be findings.
    for (const auto& [codePage, clean] : {std::pair{932, true}, std::pair{1252, false}}) {
        PackageIndex index(made, *CodePageLeadBytes(codePage));
        std::vector<Finding> findings = CheckPackage(index);
        EXPECT_EQ(findings.empty(), clean) << codePage << "\n" << All(findings);
    }
}

// A script that begins with the UTF-8 mark names its files in UTF-8: read so,
// a name and a pattern whose "?" stands for a letter of two bytes find their
// files, and a comment first line leaves nothing for older setups to skip.
TEST(CheckPackage, ReadsTheNamesOfAUtf8ScriptWhole) {
    MemoryPackage package = DemoPackage();
    // Seven letters of two bytes each, 14 bytes in all. The pattern further down has "?" in place
    // of the first letter, D0 A1, and the other six letters as they are.
    const std::string help = "\xD0\xA1\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0";  // Справка
    package.files["doc\\" + help + ".htm"] = "<p>help</p>";
    package.files["doc\\" + help + ".txt"] = "help";
    package.script.insert(package.script.begin(), "\xEF\xBB\xBF# UTF-8");
    package.script.push_back("Make Dir: doc");
    package.script.push_back("File Copy: doc\\" + help + ".htm");
    package.script.push_back(
        "File Copy: doc\\?\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0.txt");
    const Package made = package.Make();
    PackageIndex utf8(made, *CodePageLeadBytes(65001));
    // Compared as text and not with empty(), so that a failure prints the findings. The mark
    // stands before a "#" comment here; in front of the first copy line it brings a warning, as
    // the case in the large table shows.
    EXPECT_EQ(All(CheckPackage(utf8)), "");
    // Read as bytes of a code page, the "?" stands for one byte of the two.
    PackageIndex bytes(made, *CodePageLeadBytes(1252));
    // The "?" and six letters make 13 bytes where the name has 14, so after one byte for "?" the
    // pattern expects D0 and meets A1.
    EXPECT_NE(All(CheckPackage(bytes)).find("matches no file of the package"), std::string::npos);
}

// What the package folder holds and the package leaves out is an error each,
// and a name that Windows reads as a path says where that path leads.
TEST(LeftOutFindings, AreErrorsThatSayWhy) {
    struct Case {
        LeftOutEntry entry;
        const char* says;
    };
    // In the rows of kind Divided the backslashes are part of one file's name, and the finding
    // tells where Windows would go with it. "help\sub\..\x.txt" ends up inside the package, so it
    // gets other words than the name that climbs out.
    const Case cases[] = {
        {{"notes.txt", LeftOutEntry::Why::Link},
         "notes.txt:1: error: a link: qspack follows no link"},
        {{"help\\extra", LeftOutEntry::Why::Link}, "help\\extra:1: error: a link"},
        {{"caf\xC3\xA9.txt", LeftOutEntry::Why::NoName},
         "caf\\xC3\\xA9.txt:1: error: code page 932 has no character"},
        {{"..\\..\\Windows\\evil.dll", LeftOutEntry::Why::Divided},
         "\"..\\..\\Windows\\evil.dll\", which climbs out of the package folder"},
        {{"help\\sub\\..\\x.txt", LeftOutEntry::Why::Divided},
         "\"help\\sub\\..\\x.txt\", through folders that are not this file's"},
    };
    for (const Case& c : cases) {
        const std::vector<Finding> findings =
            LeftOutFindings({c.entry}, 932, *CodePageLeadBytes(932));
        // One entry must give one finding, and the test has to stop otherwise, because the lines
        // below read findings[0].
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].severity, Severity::Error);
        EXPECT_NE(FormatFinding(findings[0]).find(c.says), std::string::npos)
            << FormatFinding(findings[0]);
    }
}

TEST(FormatFinding, WritesWhatEditorsReadAndNoControlCharacter) {
    EXPECT_EQ(FormatFinding({"QshUnInst.log", 4, Severity::Error, "text"}),
              "QshUnInst.log:4: error: text");
    // Printed raw, ESC and "[2J" would clear a terminal. The byte comes out as the four characters
    // \x1B, and the rest of the name stays readable.
    EXPECT_EQ(FormatFinding({"a\x1b[2Jb.txt", 1, Severity::Warning, "t"}),
              "a\\x1B[2Jb.txt:1: warning: t");
    // Quoted escapes the line feed, which would break the finding in two, and also the byte E9,
    // whose character depends on the code page.
    EXPECT_EQ(Quoted("a\nb\xE9"), "\"a\\x0Ab\\xE9\"");
}

}  // namespace
}  // namespace qs
