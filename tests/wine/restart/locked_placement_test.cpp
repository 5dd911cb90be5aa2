// Placing files over targets that other processes hold: a loaded library moved
// out of the way, a file held without sharing replaced at the restart, and what
// the restart (wineboot -r) leaves behind.
#include <gtest/gtest.h>

#include "install/win32/file_placement.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

// Members are initialised from top to bottom, so their order matters: the paths are built from the
// scratch folder, and the placer's callback adds to outcomes, which must exist by then. GoogleTest
// makes a new fixture for each test, so outcomes and failures start empty.
class LockedPlacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(destination.c_str(), nullptr));
    }

    // A real library under the given path, so that a helper can load it.
    void PutLibrary(const std::string& path) {
        // FALSE lets the copy overwrite an existing file. A failed ASSERT leaves this helper but
        // not the test that called it.
        ASSERT_TRUE(CopyFileA(BuildPath("fixtures/QsFixture.dll").c_str(), path.c_str(), FALSE));
    }
    // EXPECT is used because ASSERT cannot stand in a function that returns a value: the test is
    // marked as failed but goes on. A loaded library can still be renamed and read, but not
    // deleted.
    ChildProcess Load(const std::string& path) {
        ChildProcess helper = StartHelper({"--load", path});
        EXPECT_TRUE(helper.Started()) << path;
        return helper;
    }
    // Stricter than Load: with the file open without sharing, it can be neither renamed nor read
    // by others until the helper is killed.
    ChildProcess Hold(const std::string& path) {
        ChildProcess helper = StartHelper({"--hold", path});
        EXPECT_TRUE(helper.Started()) << path;
        return helper;
    }

    // What became of the files placed, in turn.
    std::vector<PlacementResult> Results() const {
        std::vector<PlacementResult> results;
        for (const PlacementOutcome& outcome : outcomes) results.push_back(outcome.result);
        return results;
    }

    ScratchFolder scratch;
    const std::string source = scratch / "package";
    const std::string destination = scratch / "Quillshot 6";
    // The bytes of the fixture library, to recognise it wherever a placement has moved it.
    const std::string library = ReadFile(BuildPath("fixtures/QsFixture.dll"));
    FailureRecord failures;
    std::vector<PlacementOutcome> outcomes;
    // New files are copied beside their targets.
    FilePlacer placer{
        {}, {}, failures, [this](const PlacementOutcome& o) { outcomes.push_back(o); }};
};

TEST_F(LockedPlacementTest, ALoadedLibraryIsMovedToOldAndDeletedAtTheRestart) {
    const std::string target = destination + "\\lib.dll";
    PutLibrary(target);
    WriteFile(source + "\\lib.dll", "new library");
    ChildProcess user = Load(target);
    // A control: if the deletion succeeded, the target would be gone and the placement would meet
    // no obstacle.
    ASSERT_FALSE(DeleteFileA(target.c_str())) << "a loaded library cannot be deleted";

    // True although a deletion is still waiting for the restart: the new file already has its
    // final name.
    EXPECT_TRUE(placer.PlaceFile("lib.dll", source, destination));
    EXPECT_EQ(ReadFile(target), "new library");
    EXPECT_EQ(ReadFile(target + ".old"), library);
    EXPECT_EQ(Results(), std::vector<PlacementResult>{PlacementResult::kMovedAside});

    // The library must be let go first, or the deletion at the restart would meet a file still in
    // use.
    user.Kill();
    ASSERT_TRUE(CarryOutRestartOperations());
    EXPECT_EQ(ReadFile(target), "new library");
    EXPECT_FALSE(FileExists(target + ".old"));
}

TEST_F(LockedPlacementTest, WithALockedOldFileTheTargetMovesToOld2) {
    const std::string target = destination + "\\lib.dll";
    PutLibrary(target);
    // With the same library loaded under both names, ".old" can be neither deleted nor
    // overwritten, which forces the next name. As both hold equal bytes, only the existence of
    // ".old" is checked below.
    PutLibrary(target + ".old");
    WriteFile(source + "\\lib.dll", "new library");
    ChildProcess oldUser = Load(target + ".old");
    ChildProcess user = Load(target);

    EXPECT_TRUE(placer.PlaceFile("lib.dll", source, destination));
    EXPECT_EQ(ReadFile(target), "new library");
    EXPECT_EQ(ReadFile(target + ".old2"), library);
    EXPECT_TRUE(FileExists(target + ".old"));

    oldUser.Kill();
    user.Kill();
    ASSERT_TRUE(CarryOutRestartOperations());
    EXPECT_EQ(ReadFile(target), "new library");
    // The restart clears the earlier ".old" too, not just the file that this placement moved.
    EXPECT_FALSE(FileExists(target + ".old"));
    EXPECT_FALSE(FileExists(target + ".old2"));
}

TEST_F(LockedPlacementTest, AFileHeldWithoutSharingIsReplacedAtTheRestart) {
    const std::string target = destination + "\\Qshot6.dat";
    WriteFile(target, "old data");
    WriteFile(target + ".new", "stale");  // from an earlier attempt
    WriteFile(source + "\\Qshot6.dat", "new data");
    ChildProcess user = Hold(target);
    // This rules out the way taken for a loaded library: moving the target aside.
    ASSERT_FALSE(MoveFileA(target.c_str(), (target + ".x").c_str())) << "it cannot be moved";

    EXPECT_FALSE(placer.PlaceFile("Qshot6.dat", source, destination))
        << "not in place until the restart";
    EXPECT_EQ(ReadFile(target + ".new"), "new data");
    EXPECT_FALSE(FileExists(target + ".old"));
    // ASSERT, because the next line reads outcomes[0], which must exist.
    ASSERT_EQ(Results(), std::vector<PlacementResult>{PlacementResult::kAtRestart});
    EXPECT_EQ(outcomes[0].cause, target);
    EXPECT_TRUE(failures.Empty()) << "the restart completes it";

    user.Kill();
    // Readable only now that the hold has ended. The old content shows that the exchange waits for
    // the restart, not for the release.
    EXPECT_EQ(ReadFile(target), "old data");
    ASSERT_TRUE(CarryOutRestartOperations());
    EXPECT_EQ(ReadFile(target), "new data");
    EXPECT_FALSE(FileExists(target + ".new"));
}

TEST_F(LockedPlacementTest, WithoutANewFileTheHeldTargetIsNotScheduledForDeletion) {
    // The source cannot be read either, so no ".new" file can be made: deleting
    // the target at the restart would leave the product without it.
    const std::string target = destination + "\\Qshot6.dat";
    WriteFile(target, "old data");
    WriteFile(source + "\\Qshot6.dat", "new data");
    ChildProcess user = Hold(target);
    ChildProcess reader = Hold(source + "\\Qshot6.dat");

    EXPECT_FALSE(placer.PlaceFile("Qshot6.dat", source, destination));
    EXPECT_FALSE(FileExists(target + ".new"));

    user.Kill();
    reader.Kill();
    ASSERT_TRUE(CarryOutRestartOperations());
    // A deletion queued without its rename would have removed the target here.
    EXPECT_EQ(ReadFile(target), "old data");
}

TEST_F(LockedPlacementTest, WhenTheNewFileCannotBeCopiedTheMovedLibraryGoesBack) {
    const std::string target = destination + "\\lib.dll";
    PutLibrary(target);
    WriteFile(source + "\\lib.dll", "new library");
    ChildProcess user = Load(target);
    // The target can be moved aside but the source cannot be read, so the placement fails halfway
    // and has to undo its first step.
    ChildProcess reader = Hold(source + "\\lib.dll");

    EXPECT_FALSE(placer.PlaceFile("lib.dll", source, destination));
    EXPECT_EQ(ReadFile(target), library);
    EXPECT_FALSE(FileExists(target + ".old"));

    user.Kill();
    reader.Kill();
    ASSERT_TRUE(CarryOutRestartOperations());
    // Nothing left in the queue may touch the library once it has its name back.
    EXPECT_EQ(ReadFile(target), library);
}

TEST_F(LockedPlacementTest, CopyMatchingFilesStopsAfterAHeldTarget) {
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
        // Each content names its file, so a mix-up between files would show as well.
        WriteFile(source + "\\" + name, std::string("new ") + name);
        WriteFile(destination + "\\" + name, std::string("old ") + name);
    }
    // The order in which the search returns them is the file system's.
    const std::vector<std::string> order = SearchOrder(source + "\\*.dat");
    ASSERT_EQ(order.size(), 3u);
    // The middle file is held, so that one match comes before it and one after it.
    ChildProcess user = Hold(destination + "\\" + order[1]);

    // The destination comes before the source here, the reverse of PlaceFile. The result is 1 for
    // three matches: the file waiting for the restart is not counted.
    EXPECT_EQ(placer.CopyMatchingFiles("*.dat", destination, source), 1);
    EXPECT_EQ(Results(),
              (std::vector<PlacementResult>{PlacementResult::kReplaced, PlacementResult::kAtRestart,
                                            PlacementResult::kRestNotPlaced}));
    user.Kill();
    EXPECT_EQ(ReadFile(destination + "\\" + order[0]), "new " + order[0]);
    EXPECT_EQ(ReadFile(destination + "\\" + order[1]), "old " + order[1]);
    EXPECT_EQ(ReadFile(destination + "\\" + order[2]), "old " + order[2]) << "never placed";

    ASSERT_TRUE(CarryOutRestartOperations());
    EXPECT_EQ(ReadFile(destination + "\\" + order[1]), "new " + order[1]);
    // The restart completes the held file alone; the one after it was never queued.
    EXPECT_EQ(ReadFile(destination + "\\" + order[2]), "old " + order[2]);
}

// A held file in a pattern waits for the restart, which completes it; but the
// files that the search returns after it are not placed: that is noted, with
// the held file as the reason. When none follows, nothing is noted.
TEST_F(LockedPlacementTest, AHeldTargetIsNotedWhenItLeavesFilesOfItsPatternUnplaced) {
    for (const char* name : {"a.dat", "b.dat"}) {
        WriteFile(source + "\\" + name, "new");
        WriteFile(destination + "\\" + name, "old");
    }
    const std::vector<std::string> order = SearchOrder(source + "\\*.dat");
    ASSERT_EQ(order.size(), 2u);

    // With held = 0 another file follows, so one failure is expected; with held = 1 the other file
    // has already been placed and the count stays 0.
    for (size_t held = 0; held < order.size(); ++held) {
        const std::string target = destination + "\\" + order[held];
        ChildProcess user = Hold(target);
        FailureRecord record;
        {
            // A placer of its own, without an observer, writes to this turn's record, so the count
            // cannot include the turn before.
            FilePlacer pattern({}, {}, record);
            (void)pattern.CopyMatchingFiles("*.dat", destination, source);
        }
        user.Kill();
        const bool followed = held + 1 < order.size();
        EXPECT_EQ(record.Count(), followed ? 1 : 0) << order[held];
        if (followed) {
            // The path noted is that of the held file, not of the file left unplaced.
            EXPECT_EQ(record.FirstPath(), target);
            EXPECT_NE(record.FirstError(), 0u) << "the system's reason why it is held";
        }
        // Carried out in each turn, so that no pending replacement reaches into the next one.
        ASSERT_TRUE(CarryOutRestartOperations());
    }
}

}  // namespace
}  // namespace qs::test
