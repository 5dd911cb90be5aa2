// Runs that nobody watches: a service or a deployment agent running as SYSTEM
// starts the program on a window station that no person sees, where a message
// box would wait for ever. Started there, the real program asks nothing and
// shows nothing, whatever its switches, and tells what happened in its exit
// status; "-quiet" does the same on the visible station.
#include <gtest/gtest.h>

#include "support/recording.h"
#include "support/shared_list.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

class UnattendedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(SharedListExists());
        ASSERT_TRUE(station.Made());
    }

    std::string ProgramNamed(const std::string& name) {
        std::string path = scratch / name;
        EXPECT_TRUE(CopyFileA(BuildPath("setup.exe").c_str(), path.c_str(), FALSE));
        return path;
    }

    ScratchFolder scratch;
    ScopedEnvironment temp{"TMP", scratch.Path()};
    const std::string pages = scratch / "pages.txt";
    RecordingUrlHandler browser{pages};
    HiddenWindowStation station;
};

// Setup from a folder that holds no package: the damaged-package message and
// the maker's home page are for a person (the visible station's run shows
// them: SetupProcessTest). Here nothing is shown or opened, and the status
// says it: had a box been shown, nobody would ever have answered it.
TEST_F(UnattendedTest, SetupOnAStationNobodySeesRefusesADamagedPackageWithoutAWord) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"-runafter"}}) {
        ChildProcess setup =
            ChildProcess::Start(ProgramNamed("setup.exe"), args, scratch.Path(), station.Desktop());
        ASSERT_TRUE(setup.Started());
        EXPECT_EQ(setup.Wait(), 1u) << "ended, with the damaged package's status";
    }
    EXPECT_TRUE(ReadStarts(pages).empty()) << "no page opened for nobody";
}

TEST_F(UnattendedTest, QuietSetupOnTheVisibleStationShowsNothingEither) {
    for (const char* quiet : {"-quiet", "-QUIET"}) {
        ChildProcess setup =
            ChildProcess::Start(ProgramNamed("setup.exe"), {"-install", quiet}, scratch.Path());
        EXPECT_FALSE(WaitForMessageBox(setup)) << quiet << ": no box, no wizard";
        EXPECT_EQ(setup.Wait(), 1u) << quiet;
    }
    EXPECT_TRUE(ReadStarts(pages).empty());
}

// The uninstaller without "-s": nobody is asked whether to remove, and the
// temporary copy it hands over to says nothing at the end either.
TEST_F(UnattendedTest, UninstallerOnAStationNobodySeesRemovesWithoutAsking) {
    const std::string folder = scratch / "Quillshot 6";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string uninstaller = folder + "\\QshUnInst.exe";
    ASSERT_TRUE(CopyFileA(BuildPath("setup.exe").c_str(), uninstaller.c_str(), FALSE));
    WriteFile(folder + "\\QshUnInst.log", "File Copy: setup.exe > QshUnInst.exe\r\n");

    ChildProcess running = ChildProcess::Start(uninstaller, {}, folder, station.Desktop());
    ASSERT_TRUE(running.Started());
    ChildProcess copy = WaitForChildOf(running, "uni");
    ASSERT_TRUE(copy.Started());
    EXPECT_EQ(running.Wait(), 0u) << "removed, as its copy reported";
    EXPECT_EQ(copy.Wait(), 0u) << "the copy ends without a closing message";
    EXPECT_FALSE(FileExists(uninstaller));
    EXPECT_FALSE(FileExists(folder)) << "and the folder it emptied";
}

}  // namespace
}  // namespace qs::test
