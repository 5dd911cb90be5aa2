// The uninstaller's hand-over to its copy in the temporary folder, run as the
// real program: the copy, its command line, and what the copy then does.
#include <gtest/gtest.h>

#include "support/shared_list.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

const char kConfirmUninstall[] =
    "This will completely uninstall Quillshot 6.\nDo you want to continue?";
const char kUninstalled[] = "Quillshot 6 has been completely uninstalled from this computer.";

class RemovalCopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(SharedListExists());
        ASSERT_TRUE(CreateDirectoryA(installFolder.c_str(), nullptr));
        ASSERT_TRUE(CopyFileA(BuildPath("setup.exe").c_str(), uninstaller.c_str(), FALSE));
    }

    // The uninstaller, started with the temporary folder given.
    ChildProcess StartUninstaller(const std::string& tempFolder, std::vector<std::string> args) {
        EXPECT_TRUE(CreateDirectoryA(tempFolder.c_str(), nullptr));
        ScopedEnvironment temp("TMP", tempFolder);
        return ChildProcess::Start(uninstaller, args, installFolder);
    }

    // The one file in the folder.
    std::string OnlyFileIn(const std::string& folder) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA entry;
        UniqueFind search(FindFirstFileA((folder + "\\*").c_str(), &entry));
        if (search) {
            do {
                if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    names.push_back(entry.cFileName);
            } while (FindNextFileA(search.Get(), &entry));
        }
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? std::string() : folder + "\\" + names[0];
    }

    ScratchFolder scratch;
    const std::string installFolder = scratch / "Quillshot 6";
    const std::string uninstaller = installFolder + "\\QshUnInst.exe";
};

TEST_F(RemovalCopyTest, TheSilentCopyGetsTheQuotedUninstallerAndTheSilentSwitch) {
    const std::string temp = scratch / "Temp";
    ChildProcess running = StartUninstaller(temp, {"-s"});
    ChildProcess copy = WaitForChildOf(running);
    ASSERT_TRUE(copy.Started());
    // Read while the copy waits for the uninstaller to end.
    const std::string commandLine = CommandLineOf(copy);
    EXPECT_EQ(running.Wait(), 0u);

    const std::string copyPath = OnlyFileIn(temp);
    EXPECT_EQ(copyPath.substr(temp.size() + 1, 3), "uni");
    EXPECT_EQ(commandLine, copyPath + " -delself \"" + uninstaller + "\" -s");
    EXPECT_EQ(ReadFile(copyPath), ReadFile(BuildPath("setup.exe")));

    EXPECT_EQ(copy.Wait(), 0u);
    EXPECT_FALSE(FileExists(uninstaller));
    EXPECT_TRUE(FileExists(copyPath)) << "its own file goes at the next restart";
}

TEST_F(RemovalCopyTest, ATemporaryFolderWithABlankIsQuotedAndTheCopyReports) {
    const std::string temp = scratch / "Temp dir";
    ChildProcess running = StartUninstaller(temp, {});
    std::optional<ShownMessageBox> question = WaitForMessageBox(running);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text, kConfirmUninstall);
    Answer(*question, IDYES);

    ChildProcess copy = WaitForChildOf(running);
    ASSERT_TRUE(copy.Started());
    const std::string commandLine = CommandLineOf(copy);
    EXPECT_EQ(running.Wait(), 0u);
    EXPECT_EQ(commandLine, "\"" + OnlyFileIn(temp) + "\" -delself \"" + uninstaller + "\"");

    std::optional<ShownMessageBox> done = WaitForMessageBox(copy);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text, kUninstalled);
    EXPECT_FALSE(FileExists(uninstaller)) << "deleted before the report";
    Answer(*done, IDOK);
    EXPECT_EQ(copy.Wait(), 0u);
}

TEST_F(RemovalCopyTest, WithoutATemporaryFolderTheUninstallerEndsQuietly) {
    // GetTempFileName cannot make a file in a folder that does not exist.
    ScopedEnvironment temp("TMP", scratch / "missing");
    ChildProcess running = ChildProcess::Start(uninstaller, {"-s"}, installFolder);
    EXPECT_EQ(running.Wait(), 0u);
    // Ended: a copy that it had started would be listed already.
    EXPECT_FALSE(WaitForChildOf(running, std::chrono::milliseconds(0)).Started());
    EXPECT_TRUE(FileExists(uninstaller));
}

}  // namespace
}  // namespace qs::test
