#include "base/core/folder_levels.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(FolderLevelsBelow, NamesEachFolderThatTheRelativePartGoesThrough) {
    using Levels = std::vector<std::string>;
    struct Case {
        const char* folder;
        const char* relative;
        std::optional<Levels> levels;
    };
    const Case cases[] = {
        {"C:\\Q\\", "readme.txt", Levels{}},
        {"C:\\Q\\", "help\\*.htm", Levels{"C:\\Q\\help"}},
        {"C:\\Q\\", "help/en\\a.htm", Levels{"C:\\Q\\help", "C:\\Q\\help/en"}},
        {"C:\\Q\\", "help\\", Levels{"C:\\Q\\help"}},
        // The folder before the relative part is not looked at, however it ends.
        {"\\\\server\\share\\", "x\\a", Levels{"\\\\server\\share\\x"}},
        // "." and ".." stand for levels already looked at, or the folder itself.
        {"C:\\Q\\", "a\\..\\help\\.\\x.htm", Levels{"C:\\Q\\a", "C:\\Q\\a\\..\\help"}},
        {"C:\\Q\\", "help\\\\x.htm", Levels{"C:\\Q\\help"}},
        // A level that Windows reads otherwise on its own than inside the path.
        {"C:\\Q\\", "help.\\x.htm", std::nullopt},
        {"C:\\Q\\", "help \\x.htm", std::nullopt},
        {"C:\\Q\\", "help\\x.htm.", Levels{"C:\\Q\\help"}},  // the last component is no level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        const std::string path = std::string(c.folder) + c.relative;
        EXPECT_EQ(
            FolderLevelsBelow(path, std::string_view(c.relative).size(), LeadBytes::SingleByte()),
            c.levels);
    }
}

// In code page 932 "\x8B\x40\x94\x5C" is one name of two characters, the second
// ending in the byte of "\": read byte by byte it would be a level and a half.
TEST(FolderLevelsBelow, ReadsADoubleByteNameWhole) {
    const LeadBytes cp932 = LeadBytes::FromRanges({{0x81, 0x9F}, {0xE0, 0xFC}});
    const std::string name = "\x8B\x40\x94\x5C";
    const std::string path = "C:\\Q\\" + name + "\\x.htm";
    using Levels = std::vector<std::string>;
    EXPECT_EQ(FolderLevelsBelow(path, path.size() - 5, cp932), Levels{"C:\\Q\\" + name});
    EXPECT_EQ(FolderLevelsBelow(path, path.size() - 5, LeadBytes::SingleByte()),
              Levels{"C:\\Q\\\x8B\x40\x94"});
    EXPECT_EQ(WithoutTrailingSeparators("C:\\Q\\" + name, cp932), "C:\\Q\\" + name);
}

TEST(WithoutTrailingSeparators, DropsTheSeparatorsThatEndAPathButARoots) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Q\\help\\", "C:\\Q\\help"},
        {"C:\\Q\\help\\/", "C:\\Q\\help"},
        {"C:\\Q\\help", "C:\\Q\\help"},
        {"C:\\", "C:\\"},
        {"C:\\\\", "C:\\"},
        {"\\", "\\"},
        {"\\\\server\\share\\", "\\\\server\\share"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WithoutTrailingSeparators(c.path, LeadBytes::SingleByte()), c.expected);
    }
}

}  // namespace
}  // namespace qs
