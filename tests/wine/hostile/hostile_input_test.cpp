// Hostile input that reaches the Win32 side: each case must end in sound
// behaviour, with nothing written outside its place and nothing lost. Scripts
// and logs of every hostile shape run against the real program in
// tests/e2e/hostile_logs_test; the reading rules are fuzzed in fuzz/.
#include <gtest/gtest.h>

#include <chrono>

#include "instances/win32/instance_manager.h"
#include "install/win32/file_placement.h"
#include "support/shared_list.h"
#include "support/wine_test.h"
#include "uninstall/win32/log_replay.h"
#include "wizard/win32/agreement_dlg.h"

namespace qs::test {
namespace {

// Names with letters beyond ASCII, as a publisher in Western Europe writes
// them: in this program's code page (UTF-8, as setup runs), and in the log in
// code page 1252, in which such logs have always been written.
TEST(HostileInput, NamesBeyondAsciiAreCopiedAndRemovedLikeAnyOther) {
    const std::string latin1Name = "Caf\xE9 \xE0 la cr\xE8me.txt";
    std::string folderName = FromLatin1(
        "Quillsh\xF6t \xC9"
        "dition");
    std::string fileName = FromLatin1(latin1Name);
    if (folderName.empty() || fileName.empty()) GTEST_SKIP() << "code page " << GetACP();
    ScratchFolder scratch;
    std::string source = scratch / "package";
    std::string install = scratch / folderName;
    CreateDirectoryA(source.c_str(), nullptr);
    WriteFile(source + "\\" + fileName, "cr\xE8me");

    FailureRecord failures;
    FilePlacer placer(source, install, failures);
    EXPECT_EQ(placer.CopyMatchingFiles("*.txt", install, source), 1);
    EXPECT_EQ(ReadFile(install + "\\" + fileName), "cr\xE8me");

    WriteFile(scratch / "QshUnInst.log", "File Copy: " + latin1Name + "\r\n");
    ReplayFileRemoval(scratch / "QshUnInst.log", install);
    EXPECT_FALSE(FileExists(install + "\\" + fileName));
    EXPECT_TRUE(FileExists(source + "\\" + fileName)) << "the package is only read";
}

// Paths are built in buffers of 260 bytes: a longer one is refused, never
// shortened, since a shortened path would name another file.
TEST(HostileInput, PathsBeyondTheLimitAreRefusedWithoutTouchingAnythingElse) {
    ScratchFolder scratch;
    const std::string source = scratch / "package";
    const std::string folder = scratch / "install";
    CreateDirectoryA(source.c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteFile(source + "\\a.dll", "new");
    FailureRecord failures;
    FilePlacer placer({}, {}, failures);
    auto nameFor = [&](size_t pathLength) {
        return std::string(pathLength - folder.size() - 1, 'n');
    };

    struct Case {
        size_t targetLength;  // of the whole target path
        bool placed;
    };
    for (Case c : {Case{259, true}, Case{260, false}, Case{300, false}}) {
        SCOPED_TRACE(c.targetLength);
        std::string name = nameFor(c.targetLength);
        EXPECT_EQ(placer.PlaceFile("a.dll", source, folder, name), c.placed);
        EXPECT_EQ(ListFolder(folder),
                  c.placed ? std::vector<std::string>{name} : std::vector<std::string>{});
        RemoveTree(folder);
        CreateDirectoryA(folder.c_str(), nullptr);
    }

    // A removal name that long deletes nothing, not even the file that the
    // shortened path would name.
    std::string victim = nameFor(259);
    WriteFile(folder + "\\" + victim, "keep");
    EXPECT_EQ(DeleteMatchingFiles(victim + "xyz", folder), 0);
    EXPECT_TRUE(FileExists(folder + "\\" + victim));
    EXPECT_EQ(DeleteMatchingFiles(victim, folder), 1) << "the control: at the limit it goes";

    // A pattern that long makes no folder and copies nothing.
    EXPECT_EQ(placer.CopyMatchingFiles(std::string(300, '*'), scratch / "new", source), 0);
    EXPECT_FALSE(FileExists(scratch / "new"));
}

TEST(HostileInput, AFiftyMegabyteAgreementShowsItsFirstMebibyteAtOnce) {
    ScratchFolder scratch;
    std::string path = scratch / "agreement.txt";
    {
        std::string chunk(1024 * 1024, 'a');
        chunk.replace(0, 7, "LICENCE");
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        for (int i = 0; i < 50; ++i) std::fwrite(chunk.data(), 1, chunk.size(), file);
        std::fclose(file);
    }
    std::string text = ReadAgreement(path.c_str());
    EXPECT_EQ(text.size(), kMaxAgreementBytes);
    EXPECT_EQ(text.substr(0, 7), "LICENCE");
}

class HostileListTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(SharedListExists()); }
};

TEST_F(HostileListTest, ZeroEntriesAndThisProcessTwiceTerminateNothing) {
    SharedList list = SharedList::Create();
    ASSERT_TRUE(list.Open());
    list.Change([](InstanceTable& table) {
        table.Reset();
        table.Append(0);
        table.Append(0);
        table.Append(GetCurrentProcessId());
    });
    {
        COXInstanceManager self;  // [0, 0, own, own]: listed twice now
        ASSERT_EQ(self.CountInstances(), 4);
        // Start-up counts three others; every entry is nothing or this process.
        self.CloseRunningCopies(self.CountInstances() - 1);
        EXPECT_EQ(list.Entries(),
                  (std::vector<uint32_t>{0, 0, GetCurrentProcessId(), GetCurrentProcessId()}));
    }
    // Leaving takes out the first of the two entries, as a peer's would.
    EXPECT_EQ(list.Entries(), (std::vector<uint32_t>{0, 0, GetCurrentProcessId()}));
}

}  // namespace
}  // namespace qs::test
