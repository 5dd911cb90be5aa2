#include "base/core/paths.h"

#include <gtest/gtest.h>

#include "code_pages.h"

namespace qs {
namespace {

// The cut comes after the last separator or the drive's colon, so the result followed by the file
// name gives the path again: C: and QshUnInst.exe make C:QshUnInst.exe.
TEST(DriveAndDirectory, KeepsTheTrailingSeparator) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Quillshot 6\\QshUnInst.exe", "C:\\Program Files\\Quillshot 6\\"},
        {"C:/Tools/QshUnInst.exe", "C:/Tools/"},
        {"C:\\QshUnInst.exe", "C:\\"},
        {"C:QshUnInst.exe", "C:"},
        {"QshUnInst.exe", ""},
        {"\\\\server\\share\\Q\\QshUnInst.exe", "\\\\server\\share\\Q\\"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DriveAndDirectory(c.path, test::SingleByte()), c.expected);
    }
}

// C:x counts as not relative although it has no root, because it depends on the current folder of
// drive C and not on the current folder as such. Empty text is not relative either.
TEST(IsRelativePath, IsTakenFromTheCurrentFolderOnly) {
    for (const char* path : {"setup.log", "Logs\\setup.log", "..\\x", ".\\x", "a/b"})
        EXPECT_TRUE(IsRelativePath(path)) << path;
    for (const char* path : {"", "C:", "C:x", "C:\\x", "\\x", "/x", "\\\\server\\share\\x"})
        EXPECT_FALSE(IsRelativePath(path)) << path;
}

// An empty folder still gets a separator, so the result points to the root of the current drive
// and not to the current folder.
TEST(JoinPath, AddsASeparatorUnlessTheFolderEndsInOne) {
    EXPECT_EQ(JoinPath("C:\\Src", "a.dll", test::SingleByte()), "C:\\Src\\a.dll");
    EXPECT_EQ(JoinPath("C:\\", "a.dll", test::SingleByte()), "C:\\a.dll");
    EXPECT_EQ(JoinPath("C:/Src/", "a.dll", test::SingleByte()), "C:/Src/a.dll");
    EXPECT_EQ(JoinPath("", "a.dll", test::SingleByte()), "\\a.dll");
}

TEST(GetParentFolder, DropsOneTrailingBackslashThenTheLastPart) {
    struct Case {
        const char* path;
        const char* parent;
    };
    // Only backslashes separate here, which is why C:/A/B has no parent. With two trailing
    // backslashes the first step drops one and the second cuts at the other, so C:\A\B is left and
    // not C:\A.
    const Case cases[] = {
        {"Tools\\Quillshot 6\\Help.lnk", "Tools\\Quillshot 6"},
        {"Quillshot 6.lnk", ""},
        {"\\Help.lnk", ""},
        {"C:\\A\\B\\", "C:\\A"},
        {"C:\\A\\B\\\\", "C:\\A\\B"},
        {"C:\\A", "C:"},
        {"C:/A/B", ""},
        {"", ""},
        {"\\", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetParentFolder(c.path, test::SingleByte()), c.parent);
    }
}

TEST(SplitFullPath, PartsADrivesOrASharesFileFromItsFolderAndRefusesTheRest) {
    struct Case {
        const char* path;
        const char* folder;  // nullptr: refused
        const char* name;
        const char* root;
    };
    const Case cases[] = {
        {"C:\\logs\\setup.log", "C:\\logs", "setup.log", "C:\\"},
        {"C:\\logs\\sub\\setup.log", "C:\\logs\\sub", "setup.log", "C:\\"},
        {"C:\\setup.log", "C:\\", "setup.log", "C:\\"},
        {"\\\\server\\share\\setup.log", "\\\\server\\share\\", "setup.log", "\\\\server\\share\\"},
        {"\\\\server\\share\\logs\\setup.log", "\\\\server\\share\\logs", "setup.log",
         "\\\\server\\share\\"},
        {"C:\\", nullptr, nullptr, nullptr},
        {"C:\\logs\\", nullptr, nullptr, nullptr},
        {"\\\\server\\share\\", nullptr, nullptr, nullptr},
        {"\\\\server\\share", nullptr, nullptr, nullptr},
        {"\\\\server", nullptr, nullptr, nullptr},
        {"\\\\.\\NUL", nullptr, nullptr, nullptr},
        {"\\\\.\\pipe\\logs", nullptr, nullptr, nullptr},
        {"\\\\?\\C:\\logs\\setup.log", nullptr, nullptr, nullptr},
        {"\\\\\\x", nullptr, nullptr, nullptr},
        {"setup.log", nullptr, nullptr, nullptr},
        {"C:setup.log", nullptr, nullptr, nullptr},
        {"\\setup.log", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<EntryInFolder> parts = SplitFullPath(c.path, test::SingleByte());
        ASSERT_EQ(parts.has_value(), c.folder != nullptr);
        if (!parts) continue;
        EXPECT_EQ(parts->folder, c.folder);
        EXPECT_EQ(parts->name, c.name);
        EXPECT_EQ(parts->root, c.root);
    }
    // A character whose second byte is that of "\" separates nothing.
    const std::optional<EntryInFolder> parts =
        SplitFullPath("C:\\\x8b\x40\x94\x5c\\x.log", test::CodePage932());
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->folder, "C:\\\x8b\x40\x94\x5c");
    EXPECT_EQ(parts->name, "x.log");
    const std::optional<EntryInFolder> atRoot =
        SplitFullPath("C:\\\x8b\x40\x94\x5c", test::CodePage932());
    ASSERT_TRUE(atRoot) << "a name that ends in the byte of \"\\\" ends in no separator";
    EXPECT_EQ(atRoot->folder, "C:\\");
    EXPECT_EQ(atRoot->name, "\x8b\x40\x94\x5c");
}

TEST(StaysInsideFolder, RefusesNamesThatReachOutside) {
    struct Case {
        const char* name;
        bool inside;
    };
    // What counts is the depth on the way: sub\..\a.dll goes down one and back up, while a second
    // .. would climb above the folder. Parts made of dots and blanks are refused too, since
    // Windows drops trailing dots and blanks from names. A colon is refused for a drive as well as
    // for a stream.
    const Case cases[] = {
        {"a.dll", true},
        {"sub\\*.dll", true},
        {"sub/a.dll", true},
        {"sub\\..\\a.dll", true},
        {".\\a.dll", true},
        {"", true},
        {"..\\a.dll", false},
        {"sub\\..\\..\\a.dll", false},
        {"../a.dll", false},
        {"\\Windows\\a.dll", false},
        {"/etc", false},
        {"\\\\server\\share\\a.dll", false},
        {"C:\\Windows\\a.dll", false},
        {"C:a.dll", false},
        {"a.dll:stream", false},
        {"...\\a.dll", false},
        {".. \\a.dll", false},
        {"sub\\. .\\a.dll", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StaysInsideFolder(c.name, test::SingleByte()), c.inside);
    }
}

}  // namespace
}  // namespace qs
