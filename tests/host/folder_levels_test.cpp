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
        const std::string path = std::string(c.folder) + c.relative;
        EXPECT_EQ(FolderLevelsBelow(path, std::string_view(c.relative).size()), c.levels)
            << c.relative;
    }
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
    for (const Case& c : cases) EXPECT_EQ(WithoutTrailingSeparators(c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace qs
