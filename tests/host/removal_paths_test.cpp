#include "uninstall/core/removal_paths.h"

#include <gtest/gtest.h>

#include "code_pages.h"

#include "uninstall/core/product_registry.h"

namespace qs {
namespace {

// An empty folder gets no separator, because "\a.dll" would name a file in the root of the current
// drive. A forward slash at the end counts as a separator and is kept as written.
TEST(FolderEntryPath, AddsASeparatorUnlessTheFolderIsEmptyOrEndsInOne) {
    EXPECT_EQ(FolderEntryPath("C:\\Q", "a.dll", test::SingleByte()), "C:\\Q\\a.dll");
    EXPECT_EQ(FolderEntryPath("C:\\Q\\", "a.dll", test::SingleByte()), "C:\\Q\\a.dll");
    EXPECT_EQ(FolderEntryPath("C:/Q/", "a.dll", test::SingleByte()), "C:/Q/a.dll");
    EXPECT_EQ(FolderEntryPath("", "a.dll", test::SingleByte()), "a.dll");
}

// The limit is 259 characters, which leaves room for the terminating zero in a Windows path buffer
// of 260. A path that is too long is refused whole; a cut one could name another file.
TEST(MatchPaths, RefusePathsThatDoNotFitTheBuffer) {
    const std::string folder = "C:\\Q";                   // 4 characters and a separator
    const std::string fits(254, 'n'), tooLong(255, 'n');  // 259 and 260 in all
    EXPECT_EQ(MatchSearchPath(folder, fits, test::SingleByte()), folder + "\\" + fits);
    EXPECT_EQ(MatchSearchPath(folder, tooLong, test::SingleByte()), std::nullopt);
    EXPECT_EQ(MatchEntryPath(folder, "*", fits, test::SingleByte()), folder + "\\" + fits);
    EXPECT_EQ(MatchEntryPath(folder, "*", tooLong, test::SingleByte()), std::nullopt);
    // The folder part of the pattern counts too: 4 + 1 + 4 for "sub\" + 250 is 259 and fits. With
    // 251 characters in the name the sum is 260 and the path is refused.
    EXPECT_EQ(MatchEntryPath(folder, "sub\\*", fits.substr(4), test::SingleByte()),
              folder + "\\sub\\" + fits.substr(4));
    EXPECT_EQ(MatchEntryPath(folder, "sub\\*", fits.substr(3), test::SingleByte()), std::nullopt);
}

// A search reports bare entry names, so the path is the folder, then the pattern up to its last
// separator, then the name found. For "help\*.chm" the part kept is "help\". The pattern's own
// slash stays as it is, and a pattern without wildcards works the same way.
TEST(MatchEntryPath, PutsTheEntryWhereTheSearchFoundIt) {
    struct Case {
        const char* folder;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Q", "*.chm", "C:\\Q\\a.chm"},
        {"C:\\Q\\", "help\\*.chm", "C:\\Q\\help\\a.chm"},
        {"C:\\Q", "help\\en\\a.chm", "C:\\Q\\help\\en\\a.chm"},
        {"C:\\Q", "help/*.chm", "C:\\Q\\help/a.chm"},
        {"", "help\\*.chm", "help\\a.chm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(MatchEntryPath(c.folder, c.pattern, "a.chm", test::SingleByte()), c.expected);
    }
    // None of these can be a plain entry of the folder. Dots alone stand for the folder or its
    // parent, or shrink to nothing when Windows drops trailing dots and spaces; a separator leads
    // to another folder; a colon names a stream. An empty name would give the folder itself.
    for (const char* name : {".", "..", "...", ". .", "", "a\\b", "..\\a.chm", "a.chm:s"})
        EXPECT_EQ(MatchEntryPath("C:\\Q", "*", name, test::SingleByte()), std::nullopt) << name;
}

// Windows matches <, > and the double quote as wildcards too, so they rule a name out just like *
// and ?. A trailing dot or space is dropped when Windows opens a path, so such a name would reach
// an entry spelled differently.
TEST(NamesOneEntry, TellsNamesFromPatternsAndNamesThatASearchReadsOtherwise) {
    struct Case {
        const char* name;
        bool one;
    };
    const Case cases[] = {
        {"readme.txt", true},  {"help\\en\\a.chm", true},
        {"help/a.chm", true},  {"QSHUNI~1.EXE", true},  // a short name spells one entry too
        {"*.chm", false},      {"help\\a?.chm", false},
        {"a<b", false},        {"a>b", false},
        {"a\"b", false},       {"a.chm:stream", false},
        {"readme.", false},    {"readme.txt ", false},
        {"help\\", false},     {"", false},
        {"he*p\\a.chm", true},  // only the last component is matched against entries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NamesOneEntry(c.name, test::SingleByte()), c.one);
    }
    // Both separators split a path. A path that ends in one has an empty last component, which is
    // why "help\" does not name one entry above.
    EXPECT_EQ(LastComponent("help\\en/a.chm", test::SingleByte()), "a.chm");
    EXPECT_EQ(LastComponent("a.chm", test::SingleByte()), "a.chm");
    EXPECT_EQ(LastComponent("help\\", test::SingleByte()), "");
}

// The name is what follows ">", or the source where there is no target, with any "|" note cut off.
// It may step up as long as it never climbs above its start: "sub\..\a.dll" goes down one and
// back, while "sub\..\..\a.dll" ends one level above. "C:a.dll" is refused as well, since it
// depends on the current folder of drive C.
TEST(SafeRemovalName, GivesTheTargetNameOnlyWhenItStaysInside) {
    struct Case {
        const char* line;
        std::optional<std::string_view> name;
    };
    const Case cases[] = {
        {"File Copy: a.dll > b.dll", "b.dll"},
        {"File Copy: a.dll", "a.dll"},
        {"File Del: old.dll | obsolete", "old.dll"},
        {"File Copy: help\\*.chm", "help\\*.chm"},
        {"File Copy: ..\\shared\\a.dll > a.dll", "a.dll"},  // the source side is not removed
        {"File Copy: sub\\..\\a.dll", "sub\\..\\a.dll"},
        {"File Del: ..\\a.dll", std::nullopt},
        {"File Del: C:\\Windows\\a.dll", std::nullopt},
        {"File Del: C:a.dll", std::nullopt},
        {"File Del: \\Windows\\a.dll", std::nullopt},
        {"File Copy: a.dll > \\\\server\\share\\a.dll", std::nullopt},
        {"File Overwrite: sub\\..\\..\\a.dll | note", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SafeRemovalName(c.line, ClassifyLine(c.line), test::SingleByte()), c.name);
    }
}

TEST(SafeSubfolderPath, NamesAFolderInsideOnly) {
    EXPECT_EQ(SafeSubfolderPath("C:\\Q", "help", test::SingleByte()), "C:\\Q\\help");
    EXPECT_EQ(SafeSubfolderPath("C:\\Q\\", "help\\en", test::SingleByte()), "C:\\Q\\help\\en");
    EXPECT_EQ(SafeSubfolderPath("C:\\Q", "..\\Shared", test::SingleByte()), std::nullopt);
    EXPECT_EQ(SafeSubfolderPath("C:\\Q", "D:\\Shared", test::SingleByte()), std::nullopt);
    // 4 characters, a separator and 255 more make 260, one over the limit that the match paths
    // keep.
    EXPECT_EQ(SafeSubfolderPath("C:\\Q", std::string(255, 'n'), test::SingleByte()), std::nullopt);
}

TEST(IsSparedPath, KnowsTheUninstallerUnderEverySpellingOfItsPath) {
    const char* spared = "C:\\P\\Quillshot 6\\QshUnInst.exe";
    struct Case {
        const char* path;
        bool spared;
    };
    const Case cases[] = {
        {"C:\\P\\Quillshot 6\\QshUnInst.exe", true},
        {"c:\\p\\QUILLSHOT 6\\qshuninst.EXE", true},
        {"C:\\P\\Quillshot 6\\.\\QshUnInst.exe", true},
        {"C:\\P\\Quillshot 6\\help\\..\\QshUnInst.exe", true},
        {"C:\\P\\Quillshot 6\\QshUnInst.exe. ", true},
        {"C:\\P\\Quillshot 6/QshUnInst.exe", true},
        {"C:\\P\\Quillshot 6\\help\\QshUnInst.exe", false},
        {"C:\\P\\Quillshot 6\\QshUnInst.exe2", false},
        {"C:\\P\\Quillshot 6\\Qshot6.exe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsSparedPath(c.path, spared, test::SingleByte()), c.spared);
    }
    EXPECT_FALSE(IsSparedPath("C:\\P\\Quillshot 6\\QshUnInst.exe", "", test::SingleByte()));
}

// Only the last four characters count, in either case, so ".lnk" alone passes. "alnk" fails for
// want of the dot, and a trailing backslash fails because the path then ends in something else.
TEST(IsShortcutPath, AcceptsOnlyPathsEndingInLnk) {
    struct Case {
        const char* path;
        bool shortcut;
    };
    const Case cases[] = {
        {"C:\\P\\Quillshot 6\\Quillshot 6.lnk", true},
        {"C:\\P\\HELP.LNK", true},
        {".lnk", true},
        {"C:\\P\\Qshot6.exe", false},
        {"C:\\P\\a.lnk.exe", false},
        {"C:\\P\\a.lnk\\", false},
        {"C:\\P\\alnk", false},
        {"lnk", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsShortcutPath(c.path), c.shortcut);
    }
}

// An empty result means there is no folder further up, so a caller climbing level by level can
// stop there. A trailing separator is not a level of its own: "C:\Programs\Group\" goes straight
// to "C:\Programs".
TEST(NextFolderUp, StopsAboveTheTopFolderOfADrive) {
    struct Case {
        const char* folder;
        const char* next;
    };
    const Case cases[] = {
        {"C:\\Programs\\Group\\Sub", "C:\\Programs\\Group"},
        {"C:\\Programs\\Group\\", "C:\\Programs"},
        {"C:\\Programs", ""},  // not "C:", the current folder of drive C
        {"C:\\", ""},
        {"\\\\server\\share\\Group", "\\\\server\\share"},
        {"Group\\Sub", "Group"},
        {"Group", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(NextFolderUp(c.folder, test::SingleByte()), c.next);
    }
}

// The name may stand anywhere in the text, so a quoted command with arguments is claimed too. Case
// has to match, unlike in the shortcut test.
TEST(IsClaimedByProduct, LooksForTheExecutableNameAsWritten) {
    EXPECT_TRUE(IsClaimedByProduct("C:\\Program Files\\Quillshot 6\\Qshot6.exe"));
    EXPECT_TRUE(IsClaimedByProduct("\"C:\\Q\\Qshot6.exe\" \"%1\""));
    EXPECT_FALSE(IsClaimedByProduct("C:\\Q\\QSHOT6.EXE"));
    EXPECT_FALSE(IsClaimedByProduct("C:\\Q\\Qshot6.ex"));
    EXPECT_FALSE(IsClaimedByProduct(""));
}

}  // namespace
}  // namespace qs
