// Removing an installation while another program has one of its libraries
// loaded (a shell extension in Explorer, say): the library, and the folders it
// keeps, go at the next restart, and the removal says so with 3010 rather than
// leaving them for ever.
#include <gtest/gtest.h>

#include "uninstall/win32/uninstall_driver.h"
#include "support/registry_sandbox.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

TEST(RemovalInUse, ALoadedLibraryAndItsFoldersGoAtTheRestart) {
    RegistrySandbox sandbox;
    ScratchFolder scratch;
    const std::string folder = scratch / "Quillshot 6";
    const std::string help = folder + "\\help";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(help.c_str(), nullptr));
    const std::string library = help + "\\QsThumb.dll";
    ASSERT_TRUE(CopyFileA(BuildPath("fixtures/QsFixture.dll").c_str(), library.c_str(), FALSE));
    WriteFile(folder + "\\readme.txt", "notes");
    WriteFile(folder + "\\QshUnInst.log",
              "File Copy: readme.txt\r\nMake Dir: help\r\nFile Copy: help\\QsThumb.dll\r\n");
    ChildProcess user = StartHelper({"--load", library});
    ASSERT_TRUE(user.Started());

    RemovalTally tally;
    std::vector<RemovalOutcome> files;
    RemovalOptions options;
    options.deleteInUseAtRestart = true;
    options.observer = [&](const RemovalOutcome& outcome) {
        tally.Count(outcome);
        if (outcome.item == RemovalItem::kFile && outcome.result != RemovalResult::kNotThere)
            files.push_back(outcome);
    };
    RunUninstall(folder + "\\", options);
    EXPECT_EQ(tally.ExitStatus(), 3010);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].result, RemovalResult::kRemoved) << files[0].path;
    EXPECT_EQ(files[1].path, library);
    EXPECT_EQ(files[1].result, RemovalResult::kAtRestart);
    EXPECT_TRUE(FileExists(library)) << "still in use until the restart";

    // The control: the clean-up before an upgrade leaves a file in use as it is.
    WriteFile(folder + "\\QshUnInst.log", "File Copy: help\\QsThumb.dll\r\n");
    RemovalTally upgrade;
    ReplayFileRemoval(folder + "\\QshUnInst.log", folder, FileLines::kAll,
                      {[&](const RemovalOutcome& o) { upgrade.Count(o); }, {}, false});
    EXPECT_EQ(upgrade.ExitStatus(), 1603) << "left, not left to the restart";
    DeleteFileA((folder + "\\QshUnInst.log").c_str());

    user.Kill();
    ASSERT_TRUE(CarryOutRestartOperations());
    EXPECT_FALSE(FileExists(library));
    EXPECT_FALSE(FileExists(help));
    EXPECT_FALSE(FileExists(folder)) << "emptied by the restart, it goes then too";
}

}  // namespace
}  // namespace qs::test
