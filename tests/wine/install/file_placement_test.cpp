// Placing files with real files and folders: where they go, what is replaced and
// what is never touched. Targets held by other processes that need the restart
// are in tests/wine/restart.
#include "install/win32/file_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "support/wine_test.h"

namespace qs::test {
namespace {

class PlacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(destination.c_str(), nullptr));
        WriteFile(source + "\\a.dll", "new a");
    }

    ScratchFolder scratch;
    const std::string source = scratch / "package";
    const std::string destination = scratch / "Quillshot 6";
    FailureRecord failures;
    // New files are copied beside their targets: no installation folder.
    FilePlacer placer{{}, {}, failures};
};

TEST_F(PlacementTest, CopiesUnderTheSourceOrTheTargetName) {
    EXPECT_TRUE(placer.PlaceFile("a.dll", source, destination));
    EXPECT_EQ(ReadFile(destination + "\\a.dll"), "new a");

    ASSERT_TRUE(CreateDirectoryA((destination + "\\sub").c_str(), nullptr));
    EXPECT_TRUE(placer.PlaceFile("a.dll", source + "\\", destination + "\\", "sub\\b.dll"));
    EXPECT_EQ(ReadFile(destination + "\\sub\\b.dll"), "new a");

    // A sub-folder of the target is not made here.
    EXPECT_FALSE(placer.PlaceFile("a.dll", source, destination, "missing\\b.dll"));
    EXPECT_FALSE(FileExists(destination + "\\missing"));
}

TEST_F(PlacementTest, ReplacesAReadOnlyHiddenTarget) {
    const std::string target = destination + "\\a.dll";
    WriteFile(target, "old a");
    ASSERT_TRUE(SetFileAttributesA(
        target.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    WriteFile(target + ".tmp", "part of a copy that a killed setup left");
    EXPECT_TRUE(placer.PlaceFile("a.dll", source, destination));
    EXPECT_EQ(ReadFile(target), "new a");
    EXPECT_EQ(ListFolder(destination), std::vector<std::string>{"a.dll"});
}

// Within a staging scope the new file for an existing target is copied into
// setup's own folder inside the destination and renamed from there over the
// target. That folder goes with the scope, and so does one that a setup which
// ended in the middle left. What else has its name (a folder that someone else
// made, a file, a link) is left as it was and not entered, and none of it stops
// a replacement: the copy is then made beside its target. While the scope
// uses the folder, nobody can remove it or put something else in its place.
TEST_F(PlacementTest, AStagingFolderServesReplacementsAndGoesWithItsScope) {
    const std::string staging = destination + "\\QshStage.tmp";
    const std::string victim = scratch / "victim";
    ASSERT_TRUE(CreateDirectoryA((destination + "\\sub").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(victim.c_str(), nullptr));
    WriteFile(victim + "\\copy.tmp", "someone else's");
    WriteFile(source + "\\b.dll", "new b");
    struct Case {
        const char* what;
        std::function<void()> before;    // what has the staging folder's name beforehand
        bool removalTried;               // between the two replacements
        std::vector<std::string> after;  // the destination's names after the scope
    };
    std::unique_ptr<PlantedLink> link;
    const Case cases[] = {
        {"no staging folder yet", [] {}, false, {"a.dll", "sub"}},
        {"one left by a setup that ended in the middle",
         [&] {
             StagingFolder left(destination);
             ASSERT_TRUE(left.Make());
             WriteFile(left.CopyPath(), "part of a copy");
             ASSERT_TRUE(SetFileAttributesA(left.CopyPath().c_str(), FILE_ATTRIBUTE_READONLY));
         },
         false,
         {"a.dll", "sub"}},
        {"one that someone else made",
         [&] {
             ASSERT_TRUE(CreateDirectoryA(staging.c_str(), nullptr));
             WriteFile(staging + "\\copy.tmp", "someone else's");
         },
         false,
         {"QshStage.tmp", "a.dll", "sub"}},
        {"a file under its name",
         [&] { WriteFile(staging, "a file"); },
         false,
         {"QshStage.tmp", "a.dll", "sub"}},
        {"a link under its name",
         [&] { link = std::make_unique<PlantedLink>(staging, victim); },
         false,
         {"QshStage.tmp", "a.dll", "sub"}},
        {"a removal of the staging folder meanwhile", [] {}, true, {"a.dll", "sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = destination + "\\a.dll", b = destination + "\\sub\\b.dll";
        WriteFile(a, "old a");
        ASSERT_TRUE(SetFileAttributesA(a.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        WriteFile(b, "old b");
        c.before();
        {
            FilePlacer installation(source, destination, failures);
            EXPECT_TRUE(installation.PlaceFile("a.dll", source, destination));
            if (c.removalTried) {
                EXPECT_FALSE(RemoveDirectoryA(staging.c_str()));
            }
            EXPECT_TRUE(installation.PlaceFile("b.dll", source, destination, "sub\\b.dll"));
        }
        EXPECT_EQ(ReadFile(a), "new a");
        EXPECT_EQ(ReadFile(b), "new b");
        EXPECT_EQ(ListFolder(destination), c.after);
        EXPECT_EQ(ListFolder(destination + "\\sub"), std::vector<std::string>{"b.dll"});
        EXPECT_EQ(ListFolder(victim), std::vector<std::string>{"copy.tmp"});
        EXPECT_EQ(ReadFile(victim + "\\copy.tmp"), "someone else's");
        if (!link && FileExists(staging + "\\copy.tmp")) {
            EXPECT_EQ(ReadFile(staging + "\\copy.tmp"), "someone else's");
            RemoveTree(staging);
        }
        link.reset();
        (void)DeleteFileA(staging.c_str());
    }
}

TEST_F(PlacementTest, AMissingSourceFailsAndLeavesTheTarget) {
    WriteFile(destination + "\\gone.dll", "old");
    EXPECT_FALSE(placer.PlaceFile("gone.dll", source, destination));
    EXPECT_EQ(ReadFile(destination + "\\gone.dll"), "old");

    // A folder is no source file either.
    ASSERT_TRUE(CreateDirectoryA((source + "\\sub").c_str(), nullptr));
    WriteFile(destination + "\\sub", "old");
    EXPECT_FALSE(placer.PlaceFile("sub", source, destination));
    EXPECT_EQ(ReadFile(destination + "\\sub"), "old");
}

// A copy that fails, here because another program holds the source without
// sharing, leaves the old file as it was, or no file where there was none, and
// nothing of the new one anywhere. The failure names the file it stumbled on.
TEST_F(PlacementTest, AFailedCopyLeavesTheOldFileOrNoneAndNothingOfTheNewOne) {
    struct Case {
        const char* what;
        const char* oldContent;  // of the target before; nullptr: none
        bool sameFolder;
    };
    const Case cases[] = {
        {"over an old file", "old", false},
        {"where there was none", nullptr, false},
        {"renamed within its folder over an old file", "old", true},
    };
    ChildProcess holder = StartHelper({"--hold", source + "\\a.dll"});
    ASSERT_TRUE(holder.Started());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = c.sameFolder ? source : destination;
        const std::string target = folder + "\\b.dll";
        if (c.oldContent) WriteFile(target, c.oldContent);
        const std::vector<std::string> before = ListFolder(folder);

        failures = FailureRecord{};
        EXPECT_FALSE(placer.PlaceFile("a.dll", source, folder, "b.dll"));
        if (c.oldContent)
            EXPECT_EQ(ReadFile(target), c.oldContent);
        else
            EXPECT_FALSE(FileExists(target));
        EXPECT_EQ(ListFolder(folder), before);
        EXPECT_EQ(failures.Count(), 1);
        EXPECT_EQ(failures.FirstPath(), source + "\\a.dll");
        EXPECT_EQ(failures.FirstError(), static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
        DeleteFileA(target.c_str());
    }
}

// What could not be placed is noted with the file and the system's reason; a
// pattern that matches nothing is no failure, a missing named file is.
TEST_F(PlacementTest, AFailureIsNotedWithTheFileAndTheSystemsReason) {
    ASSERT_TRUE(CreateDirectoryA((destination + "\\x.dll").c_str(), nullptr));
    struct Case {
        const char* what;
        std::function<void()> place;
        std::string path;  // empty: nothing is noted
        DWORD error;
    };
    const Case cases[] = {
        {"a missing source", [&] { (void)placer.PlaceFile("gone.dll", source, destination); },
         source + "\\gone.dll", ERROR_FILE_NOT_FOUND},
        {"a missing destination sub-folder",
         [&] { (void)placer.PlaceFile("a.dll", source, destination, "no\\b.dll"); },
         destination + "\\no\\b.dll", ERROR_PATH_NOT_FOUND},
        {"a folder in the target's place",
         [&] { (void)placer.PlaceFile("a.dll", source, destination, "x.dll"); },
         destination + "\\x.dll", ERROR_ALREADY_EXISTS},
        {"a named file that the package lacks",
         [&] { (void)placer.CopyMatchingFiles("gone.dll", destination, source); },
         source + "\\gone.dll", ERROR_FILE_NOT_FOUND},
        {"a pattern that matches nothing",
         [&] { (void)placer.CopyMatchingFiles("*.exe", destination, source); }, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        failures = FailureRecord{};
        c.place();
        EXPECT_EQ(failures.Count(), c.path.empty() ? 0 : 1);
        EXPECT_EQ(failures.FirstPath(), c.path);
        EXPECT_EQ(failures.FirstError(), c.error);
    }
}

TEST_F(PlacementTest, ATargetThatIsAFolderIsNeverMovedOrDeleted) {
    const std::string folder = destination + "\\a.dll";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    WriteFile(folder + "\\inside.txt", "kept");
    EXPECT_FALSE(placer.PlaceFile("a.dll", source, destination));
    // An empty target name names the destination folder itself.
    EXPECT_FALSE(placer.PlaceFile("a.dll", source, destination, ""));
    EXPECT_EQ(ReadFile(folder + "\\inside.txt"), "kept");
    EXPECT_EQ(ListFolder(destination), std::vector<std::string>{"a.dll"});
}

TEST_F(PlacementTest, TheSameFolderWithoutATargetNameIsAlreadyDone) {
    for (std::string same : {source, source + "\\"}) {
        std::transform(same.begin(), same.end(), same.begin(), ::toupper);
        EXPECT_TRUE(placer.PlaceFile("a.dll", source, same)) << same;
        EXPECT_TRUE(placer.PlaceFile("missing.dll", source, same))
            << same << ": nothing is looked at";
    }
    // The same folder spelled otherwise: the target is the source file itself,
    // which is neither deleted nor moved aside.
    EXPECT_TRUE(placer.PlaceFile("a.dll", source, source + "\\.\\"));
    EXPECT_TRUE(placer.PlaceFile("a.dll", source, source + "/"));
    EXPECT_TRUE(placer.PlaceFile("a.dll", source, destination + "\\..\\package"));
    EXPECT_EQ(ReadFile(source + "\\a.dll"), "new a");
    EXPECT_EQ(ListFolder(source), std::vector<std::string>{"a.dll"});
}

// The number of names (hard links) that a file has.
DWORD LinkCount(const std::string& path) {
    UniqueFile file(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    return file && GetFileInformationByHandle(file.Get(), &info) ? info.nNumberOfLinks : 0;
}

// A second hard link of the source is the source itself, and stays as it is.
// Deleting it would have lost nothing, but the source is never taken apart from
// itself. The control: a file that looks like the source from outside (size,
// times) without being it is replaced.
TEST_F(PlacementTest, AHardLinkOfTheSourceStaysAndALookAlikeIsReplaced) {
    const std::string sourceFile = source + "\\a.dll";
    const std::string target = destination + "\\a.dll";
    ASSERT_TRUE(CreateHardLinkA(target.c_str(), sourceFile.c_str(), nullptr));
    ASSERT_EQ(LinkCount(sourceFile), 2u);
    EXPECT_TRUE(placer.PlaceFile("a.dll", source, destination));
    EXPECT_EQ(LinkCount(sourceFile), 2u) << "the target is still a name of the source";
    EXPECT_EQ(ReadFile(sourceFile), "new a");

    ASSERT_TRUE(DeleteFileA(target.c_str()));
    WriteFile(target, "old a");  // as long as the source's contents
    FILETIME created, accessed, written;
    {
        UniqueFile from(CreateFileA(sourceFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(GetFileTime(from.Get(), &created, &accessed, &written));
        UniqueFile to(CreateFileA(target.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                  0, nullptr));
        ASSERT_TRUE(SetFileTime(to.Get(), &created, &accessed, &written));
    }
    EXPECT_TRUE(placer.PlaceFile("a.dll", source, destination));
    EXPECT_EQ(ReadFile(target), "new a");
    EXPECT_EQ(LinkCount(sourceFile), 1u);
}

TEST_F(PlacementTest, InTheSameFolderATargetNameRenamesACopy) {
    WriteFile(source + "\\b.dll", "old b");
    EXPECT_TRUE(placer.PlaceFile("a.dll", source, source, "b.dll"));
    EXPECT_EQ(ReadFile(source + "\\b.dll"), "new a");
    EXPECT_EQ(ReadFile(source + "\\a.dll"), "new a");

    // A target name that is the source itself in another case.
    EXPECT_TRUE(placer.PlaceFile("a.dll", source, source, "A.DLL"));
    EXPECT_EQ(ReadFile(source + "\\a.dll"), "new a");

    // A target that cannot be deleted stays, and that counts as done.
    WriteFile(source + "\\c.dll", "old c");
    ChildProcess user = StartHelper({"--hold", source + "\\c.dll"});
    ASSERT_TRUE(user.Started());
    EXPECT_TRUE(placer.PlaceFile("a.dll", source, source, "c.dll"));
    user.Kill();
    EXPECT_EQ(ReadFile(source + "\\c.dll"), "old c");
    EXPECT_EQ(ListFolder(source), (std::vector<std::string>{"a.dll", "b.dll", "c.dll"}));
}

TEST_F(PlacementTest, APatternThatMatchesNothingMakesNoFolder) {
    const std::string missing = scratch / "new\\Quillshot 6";
    EXPECT_EQ(placer.CopyMatchingFiles("*.exe", missing, source), 0);
    EXPECT_FALSE(FileExists(scratch / "new"));
}

TEST_F(PlacementTest, APatternThatMatchesMakesTheWholeMissingPath) {
    WriteFile(source + "\\b.dll", "new b");
    WriteFile(source + "\\readme.txt", "text");
    const std::string missing = scratch / "Program Files\\Brackenfold/Quillshot 6\\";
    EXPECT_EQ(placer.CopyMatchingFiles("*.dll", missing, source), 2);
    EXPECT_EQ(ListFolder(scratch / "Program Files\\Brackenfold\\Quillshot 6"),
              (std::vector<std::string>{"a.dll", "b.dll"}));
    // Without a wildcard, one file.
    EXPECT_EQ(placer.CopyMatchingFiles("readme.txt", destination, source), 1);
    EXPECT_EQ(ListFolder(destination), std::vector<std::string>{"readme.txt"});
}

// A line that names one file places it under the name the package holds it
// by, whether a search of that name tells it or the package folder's names,
// read once a few of its names have been asked: the letter case and the long
// name as stored, a folder passed over, a missing file a failure, and a file
// that appeared after the names were read found all the same.
TEST_F(PlacementTest, ANamedFileTakesThePackagesSpellingWhetherSearchedOrListed) {
    WriteFile(source + "\\Alpha.DLL", "alpha");
    WriteFile(source + "\\long name file.txt", "long");
    ASSERT_TRUE(CreateDirectoryA((source + "\\Sub").c_str(), nullptr));
    char shortPath[MAX_PATH];
    ASSERT_NE(GetShortPathNameA((source + "\\long name file.txt").c_str(), shortPath, MAX_PATH),
              0u);
    std::string shortName = shortPath;
    shortName.erase(0, shortName.rfind('\\') + 1);
    ASSERT_NE(shortName, "long name file.txt");
    struct Case {
        std::string asked;
        int placed;
        const char* placedAs;  // what the destination holds then
    };
    const Case cases[] = {
        {"ALPHA.dll", 1, "Alpha.DLL"},        {"Long Name File.TXT", 1, "long name file.txt"},
        {shortName, 1, "long name file.txt"}, {"sub", 0, nullptr},
        {"missing.dll", 0, nullptr},          {"later.dll", 1, "later.dll"},
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the first names searched" : "all from the names read");
        if (round == 1) WriteFile(source + "\\later.dll", "later");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.asked);
            if (c.asked == "later.dll" && round == 0) continue;
            const std::string into = scratch / ("into-" + std::to_string(round) + c.asked);
            ASSERT_TRUE(CreateDirectoryA(into.c_str(), nullptr));
            const int failedBefore = failures.Count();
            EXPECT_EQ(placer.CopyMatchingFiles(c.asked, into, source), c.placed);
            EXPECT_EQ(failures.Count() - failedBefore, c.asked == "missing.dll" ? 1 : 0);
            EXPECT_EQ(ListFolder(into), c.placedAs != nullptr ? std::vector<std::string>{c.placedAs}
                                                              : std::vector<std::string>{});
        }
    }
    EXPECT_EQ(failures.FirstError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(PlacementTest, APatternWithAFolderPartPlacesIntoThatExistingFolder) {
    ASSERT_TRUE(CreateDirectoryA((source + "\\Help").c_str(), nullptr));
    WriteFile(source + "\\Help\\Qshot6Man.chm", "manual");
    WriteFile(source + "\\Help\\Qshot6Tips.chm", "tips");
    // The sub-folder of the destination must be there already.
    EXPECT_EQ(placer.CopyMatchingFiles("Help\\*.chm", destination, source), 0);
    EXPECT_FALSE(FileExists(destination + "\\Help"));

    ASSERT_TRUE(CreateDirectoryA((destination + "\\Help").c_str(), nullptr));
    EXPECT_EQ(placer.CopyMatchingFiles("Help\\*.chm", destination, source), 2);
    EXPECT_EQ(ListFolder(destination + "\\Help"),
              (std::vector<std::string>{"Qshot6Man.chm", "Qshot6Tips.chm"}));
    EXPECT_EQ(ListFolder(destination), std::vector<std::string>{"Help"});
}

// A pattern over a folder that holds targets already: each is replaced as a
// single placement would replace it, whatever its letter case and attributes,
// including names that one reading of the folder cannot vouch for.
TEST_F(PlacementTest, APatternReplacesTheTargetsThatTheFolderHolds) {
    const std::vector<std::string> names = {"b.dll", "PROGRA~1.dll", "caf\xe9.dll", "d.dll"};
    for (const std::string& name : names) WriteFile(source + "\\" + name, "new " + name);
    WriteFile(destination + "\\A.DLL", "old a");
    WriteFile(destination + "\\b.dll", "old b");
    ASSERT_TRUE(SetFileAttributesA((destination + "\\b.dll").c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    WriteFile(destination + "\\PROGRA~1.dll", "old short");
    WriteFile(destination + "\\caf\xe9.dll", "old caf\xe9");
    WriteFile(destination + "\\kept.txt", "kept");

    EXPECT_EQ(placer.CopyMatchingFiles("*.dll", destination, source), 5);
    EXPECT_EQ(ReadFile(destination + "\\a.dll"), "new a");
    for (const std::string& name : names)
        EXPECT_EQ(ReadFile(destination + "\\" + name), "new " + name) << name;
    EXPECT_EQ(ReadFile(destination + "\\kept.txt"), "kept");
    EXPECT_EQ(ListFolder(destination).size(), 6u) << "no .old or .new file is left";
}

// The destination is the source folder under another spelling: every match is
// where it belongs already, and none is deleted to make room for itself.
TEST_F(PlacementTest, APatternIntoItsOwnFolderSpelledOtherwiseTouchesNothing) {
    WriteFile(source + "\\b.dll", "new b");
    for (const std::string& same : {source + "\\.", destination + "\\..\\package"}) {
        EXPECT_EQ(placer.CopyMatchingFiles("*.dll", same, source), 2) << same;
        EXPECT_EQ(ReadFile(source + "\\a.dll"), "new a");
        EXPECT_EQ(ListFolder(source), (std::vector<std::string>{"a.dll", "b.dll"}));
    }
}

TEST_F(PlacementTest, AMatchingFolderIsPassedOverAndItsNamesakeLeftAlone) {
    ASSERT_TRUE(CreateDirectoryA((source + "\\x.dll").c_str(), nullptr));
    WriteFile(source + "\\x.dll\\in-source.txt", "not copied");
    WriteFile(source + "\\b.dll", "new b");
    ASSERT_TRUE(CreateDirectoryA((destination + "\\x.dll").c_str(), nullptr));
    WriteFile(destination + "\\x.dll\\kept.txt", "kept");

    EXPECT_EQ(placer.CopyMatchingFiles("*.dll", destination, source), 2);
    EXPECT_EQ(ListFolder(destination), (std::vector<std::string>{"a.dll", "b.dll", "x.dll"}));
    EXPECT_EQ(ListFolder(destination + "\\x.dll"), std::vector<std::string>{"kept.txt"});
}

TEST_F(PlacementTest, TheFirstFailedPlacementEndsTheLoop) {
    WriteFile(source + "\\b.dll", "new b");
    WriteFile(source + "\\c.dll", "new c");
    const std::vector<std::string> order = SearchOrder(source + "\\*.dll");
    ASSERT_EQ(order.size(), 3u);
    // A folder in the way of the second file that the search returns.
    ASSERT_TRUE(CreateDirectoryA((destination + "\\" + order[1]).c_str(), nullptr));

    EXPECT_EQ(placer.CopyMatchingFiles("*.dll", destination, source), 1);
    EXPECT_TRUE(FileExists(destination + "\\" + order[0]));
    EXPECT_FALSE(FileExists(destination + "\\" + order[2])) << "the search's later matches wait";
}

TEST_F(PlacementTest, ANetworkDestinationMakesNothingOutsideItsPath) {
    // Made from a trimmed "qs-no-server\share\...", the levels would land in the
    // current folder.
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    const std::string current = scratch / "current";
    ASSERT_TRUE(CreateDirectoryA(current.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
    EXPECT_EQ(
        placer.CopyMatchingFiles("a.dll", "\\\\qs-no-server\\share\\Apps\\Quillshot 6", source), 0);
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(ListFolder(current), std::vector<std::string>{});
}

// Each placement says what became of its file, as the failure record and a
// report of the installation read it.
TEST_F(PlacementTest, EachPlacementReportsWhatBecameOfItsFile) {
    std::vector<PlacementOutcome> outcomes;
    FilePlacer reporting(source, destination, failures,
                         [&](const PlacementOutcome& o) { outcomes.push_back(o); });
    WriteFile(destination + "\\b.dll", "old b");
    WriteFile(source + "\\b.dll", "new b");
    ASSERT_TRUE(CreateDirectoryA((destination + "\\x.dll").c_str(), nullptr));
    struct Case {
        const char* what;
        std::function<void()> place;
        PlacementResult result;
        std::string source, target, cause;
        DWORD error;
    };
    const Case cases[] = {
        {"a new file", [&] { (void)reporting.PlaceFile("a.dll", source, destination); },
         PlacementResult::kPlaced, source + "\\a.dll", destination + "\\a.dll", "", 0},
        {"over an old file", [&] { (void)reporting.PlaceFile("b.dll", source, destination); },
         PlacementResult::kReplaced, source + "\\b.dll", destination + "\\b.dll", "", 0},
        {"the source itself", [&] { (void)reporting.PlaceFile("a.dll", source, source); },
         PlacementResult::kUnchanged, source + "\\a.dll", source + "\\a.dll", "", 0},
        {"a folder in the way",
         [&] { (void)reporting.PlaceFile("a.dll", source, destination, "x.dll"); },
         PlacementResult::kFailed, source + "\\a.dll", destination + "\\x.dll",
         destination + "\\x.dll", ERROR_ALREADY_EXISTS},
        {"a pattern that matches nothing",
         [&] { (void)reporting.CopyMatchingFiles("*.exe", destination, source); },
         PlacementResult::kNothingMatches, source + "\\*.exe", destination + "\\*.exe", "",
         ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        outcomes.clear();
        c.place();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].result, c.result);
        EXPECT_EQ(outcomes[0].source, c.source);
        EXPECT_EQ(outcomes[0].target, c.target);
        EXPECT_EQ(outcomes[0].cause, c.cause);
        EXPECT_EQ(outcomes[0].error, c.error);
    }
    EXPECT_EQ(failures.Count(), 1) << "only the folder in the way";
}

// Two installations placed in one process, at once: each has its own staging
// folder, its own failures, and neither sees the other's state.
TEST_F(PlacementTest, TwoPlacersShareNothing) {
    const std::string other = scratch / "Other";
    ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
    for (const std::string& folder : {destination, other}) WriteFile(folder + "\\a.dll", "old");
    FailureRecord otherFailures;
    {
        FilePlacer first(source, destination, failures);
        FilePlacer second(source, other, otherFailures);
        EXPECT_TRUE(first.PlaceFile("a.dll", source, destination));
        EXPECT_TRUE(second.PlaceFile("a.dll", source, other));
        EXPECT_TRUE(FileExists(destination + "\\QshStage.tmp"));
        EXPECT_TRUE(FileExists(other + "\\QshStage.tmp"));
        EXPECT_FALSE(second.PlaceFile("gone.dll", source, other));
        { FilePlacer third(source, destination, failures); }
        EXPECT_TRUE(FileExists(other + "\\QshStage.tmp")) << "another placer's goes with it";
    }
    for (const std::string& folder : {destination, other}) {
        EXPECT_EQ(ReadFile(folder + "\\a.dll"), "new a") << folder;
        EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"a.dll"}) << folder;
    }
    EXPECT_TRUE(failures.Empty());
    EXPECT_EQ(otherFailures.Count(), 1);
}

}  // namespace
}  // namespace qs::test
