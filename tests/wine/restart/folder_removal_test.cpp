// The unpacking folder of a single-file package goes when setup is done: at
// once, or at the next restart (wineboot -r) for what is still in use.
#include "pack/win32/folder_removal.h"

#include <gtest/gtest.h>

#include "support/wine_test.h"

namespace qs::test {
namespace {

TEST(RemoveFolderTree, RemovesAtOnceWhatIsNotInUseAndTheRestAtTheRestart) {
    ScratchFolder scratch;
    struct Case {
        const char* what;
        bool held;  // a file of it stays open without sharing
    };
    const Case cases[] = {{"nothing in use", false}, {"a file in use", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = scratch / (c.held ? "held" : "free");
        CreateDirectoryA(folder.c_str(), nullptr);
        CreateDirectoryA((folder + "\\help").c_str(), nullptr);
        CreateDirectoryA((folder + "\\help\\en").c_str(), nullptr);
        WriteFile(folder + "\\setup.exe", "MZ");
        WriteFile(folder + "\\help\\en\\index.htm", "page");
        WriteFile(folder + "\\readonly.txt", "r");
        SetFileAttributesA((folder + "\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        ChildProcess helper;
        if (c.held) {
            helper = StartHelper({"--hold", folder + "\\help\\en\\index.htm"});
            ASSERT_TRUE(helper.Started());
        }

        RemoveFolderTree(folder);
        EXPECT_FALSE(FileExists(folder + "\\setup.exe"));
        EXPECT_FALSE(FileExists(folder + "\\readonly.txt"));
        EXPECT_EQ(FileExists(folder), c.held);
        EXPECT_EQ(FileExists(folder + "\\help\\en\\index.htm"), c.held);
        helper.Kill();
    }

    ASSERT_TRUE(CarryOutRestartOperations());
    EXPECT_FALSE(FileExists(scratch / "held")) << "the restart takes the file and its folders";
}

}  // namespace
}  // namespace qs::test
