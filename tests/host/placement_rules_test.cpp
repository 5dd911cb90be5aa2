/*
 * Tests the decisions made before files are placed: whether two folders or two files are the same,
 * which form a path takes for the NT object namespace, which folders a pattern refers to, and
 * which folders must be made first. All of it is worked out from texts and numbers passed in, so
 * no file is touched.
 */
#include "install/core/placement_rules.h"

#include <gtest/gtest.h>

#include "code_pages.h"

#include <string>
#include <vector>

namespace qs {
namespace {

// One trailing backslash is ignored, and no more: empty text equals a lone backslash, but a folder
// with two at its end is another text. A trailing slash is not ignored.
TEST(SameFolderText, IgnoresLetterCaseAndATrailingSeparator) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"C:\\Src", "c:\\SRC\\", true},
        {"C:\\Src/", "C:\\Src/", true},
        {"C:\\Src", "C:\\Src", true},
        {"", "\\", true},
        {"C:\\Src", "C:\\Src2", false},
        {"C:\\Src", "C:\\Src\\\\", false},
        // Compared as text: another separator is another text.
        {"C:\\Src\\Q", "C:\\Src/Q", false},
        {"C:\\Src/", "C:\\Src", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(SameFolderText(c.a, c.b, test::SingleByte()), c.same);
    }
}

TEST(NtObjectPath, PrefixesDrivePathsAndNetworkPathsAndRefusesTheRest) {
    struct Case {
        const char* full;
        const char* nt;  // nullptr: none
    };
    const Case cases[] = {
        {"C:\\Program Files (x86)\\Quillshot 6\\a.dll",
         "\\??\\C:\\Program Files (x86)\\Quillshot 6\\a.dll"},
        {"d:/x", "\\??\\d:/x"},
        {"\\\\server\\share\\Quillshot 6\\a.dll", "\\??\\UNC\\server\\share\\Quillshot 6\\a.dll"},
        {"\\\\?\\C:\\x", "\\??\\C:\\x"},
        {"\\\\.\\C:\\x", "\\??\\C:\\x"},
        {"C:x", nullptr},
        {"\\x", nullptr},
        {"\\\\\\x", nullptr},
        {"\\\\", nullptr},
        {"", nullptr},
        {"1:\\x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        std::optional<std::string> nt = NtObjectPath(c.full);
        // A null expectation must take its own branch, since comparing a string with a null
        // pointer is undefined. The substitute text lets a missing result fail with a readable
        // message.
        if (c.nt == nullptr)
            EXPECT_FALSE(nt);
        else
            EXPECT_EQ(nt.value_or("(none)"), c.nt);
    }
}

// The pair is volume serial and file index. Index 0 stands for unknown, so even two equal pairs
// such as 7 and 0 are not taken for one file.
TEST(SameFileIdentity, OnlyTheSameKnownIndexOnTheSameVolumeIsOneFile) {
    struct Case {
        FileIdentity a;
        FileIdentity b;
        bool same;
    };
    const Case cases[] = {
        {{7, 42}, {7, 42}, true},
        {{7, 42}, {7, 43}, false},
        {{7, 42}, {8, 42}, false},
        // A file system that reports no index: two files, never one.
        {{7, 0}, {7, 0}, false},
        {{0, 0}, {0, 0}, false},
        {{7, 0}, {7, 42}, false},
    };
    for (const Case& c : cases) {
        // Shows the pairs as volume:index, for example 7:42 | 7:43.
        SCOPED_TRACE(::testing::Message() << c.a.volumeSerial << ":" << c.a.index << " | "
                                          << c.b.volumeSerial << ":" << c.b.index);
        EXPECT_EQ(SameFileIdentity(c.a, c.b), c.same);
    }
}

TEST(FoldersForPattern, APatternWithAFolderPartPlacesFromAndIntoThatFolder) {
    struct Case {
        const char* pattern;
        const char* source;
        const char* target;
        const char* name;
    };
    // The pattern is split at its last separator, and the part before it is added to both folders.
    // A slash splits as well, but the folder is joined with a backslash: sub/one.dll gives
    // C:\Src\sub.
    const Case cases[] = {
        {"*.dll", "C:\\Src", "C:\\Q", "*.dll"},
        {"sub\\*.dll", "C:\\Src\\sub", "C:\\Q\\sub", "*.dll"},
        {"a\\b\\x?.dll", "C:\\Src\\a\\b", "C:\\Q\\a\\b", "x?.dll"},
        {"sub/one.dll", "C:\\Src\\sub", "C:\\Q\\sub", "one.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        PatternFolders folders =
            FoldersForPattern(c.pattern, "C:\\Src", "C:\\Q", test::SingleByte());
        EXPECT_EQ(folders.source, c.source);
        EXPECT_EQ(folders.target, c.target);
        EXPECT_EQ(folders.name, c.name);
    }
    // Folders that end in a separator are not given a second one.
    PatternFolders folders =
        FoldersForPattern("sub\\*.dll", "C:\\Src\\", "C:\\Q\\", test::SingleByte());
    EXPECT_EQ(folders.source, "C:\\Src\\sub");
    EXPECT_EQ(folders.target, "C:\\Q\\sub");
}

// The destination itself is not among the levels, only what lies above it. They are listed from
// the top down, so that each can be made inside the one before.
TEST(FolderChain, MakesEveryLevelBelowTheRootAlongTheDestination) {
    using Levels = std::vector<std::string>;
    struct Case {
        const char* destination;
        Levels levels;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Brackenfold\\Quillshot 6",
         {"C:\\Program Files", "C:\\Program Files\\Brackenfold"}},
        {"C:/A/B/C/", {"C:\\A", "C:\\A\\B"}},
        {"C:\\A\\B \\\t\r\n", {"C:\\A"}},
        {"C:\\A", {}},
        {"C:\\", {}},
        {"C:A\\B", {"C:A"}},
        {"A\\B\\C", {"A", "A\\B"}},
        {"\\A\\B", {"\\A"}},
        {"C:\\A\\\\B\\C", {"C:\\A", "C:\\A\\\\B"}},
        // A network path: neither the server nor the share is ever made.
        {"\\\\server\\share\\Apps\\Quillshot 6", {"\\\\server\\share\\Apps"}},
        {"\\\\server\\share\\Q", {}},
        {"\\\\server\\share", {}},
        {"\\\\server\\\\share\\Q\\R", {"\\\\server\\\\share\\Q"}},
        {"//server/share/Apps/Q", {"\\\\server\\share\\Apps"}},
        {"\\\\?\\C:\\A\\B", {"\\\\?\\C:\\A"}},
        {"\\\\?\\UNC\\server\\share\\A\\B", {"\\\\?\\UNC\\server\\share\\A"}},
        {"\\\\.\\C:\\A\\B", {"\\\\.\\C:\\A"}},
        {"", {}},
        {"\\\\\\", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        EXPECT_EQ(FolderChain(c.destination, test::SingleByte()), c.levels);
    }
}

}  // namespace
}  // namespace qs
