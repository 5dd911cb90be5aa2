// A file's name judged by the handle that opens it as itself, against real
// links: a link to a file (which this Wine follows and shows as a plain file),
// a hard link, a file reached through a folder that is a link or by another
// spelling. And what the deletion and the clearing of attributes make of them.
#include "base/win32/file_entry.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/wine_test.h"

namespace qs::test {
namespace {

constexpr DWORD kReadOnlyHidden = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

class FileEntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const std::string& folder : {here, elsewhere})
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        WriteFile(here + "\\plain.txt", "plain");
        WriteFile(victim, "someone else's");
        ASSERT_TRUE(SetFileAttributesA(victim.c_str(), kReadOnlyHidden));
        symbolic = std::make_unique<PlantedLink>(here + "\\symbolic.txt", victim);
        ASSERT_TRUE(symbolic->Planted());
        folderLink = std::make_unique<PlantedLink>(scratch / "linked", here);
        ASSERT_TRUE(folderLink->Planted());
        ASSERT_TRUE(CreateHardLinkA((here + "\\hard.txt").c_str(), victim.c_str(), nullptr));
    }
    void TearDown() override {
        SetFileAttributesA(victim.c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesA((here + "\\hard.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    ScratchFolder scratch;
    const std::string here = scratch / "here";
    const std::string elsewhere = scratch / "elsewhere";
    const std::string victim = elsewhere + "\\victim.txt";
    std::unique_ptr<PlantedLink> symbolic, folderLink;
};

TEST_F(FileEntryTest, TellsALinkThatWasFollowedAndAFileWithOtherNames) {
    struct Case {
        std::string path;
        bool followed;
        DWORD names;
    };
    const Case cases[] = {
        {here + "\\plain.txt", false, 1},
        {here + "\\PLAIN.TXT", false, 1},              // another letter case
        {here + "\\.\\sub\\..\\plain.txt", false, 1},  // another spelling
        {scratch / "linked\\plain.txt", false, 1},     // through a folder that is a link
        {here + "\\hard.txt", false, 2},               // a second name of someone else's file
        {here + "\\symbolic.txt", true, 2},            // a link to that file
    };
    for (const Case& c : cases) {
        OpenedEntry entry(c.path, FILE_READ_ATTRIBUTES);
        ASSERT_TRUE(entry) << c.path;
        EXPECT_EQ(entry.Followed(), c.followed) << c.path;
        EXPECT_EQ(entry.Names(), c.names) << c.path;
        EXPECT_EQ(entry.IsPlainFile(), !c.followed && c.names == 1) << c.path;
    }
    EXPECT_TRUE(IsLinkInFilesPlace(here + "\\symbolic.txt"));
    EXPECT_FALSE(IsLinkInFilesPlace(here + "\\plain.txt"));
    EXPECT_FALSE(IsLinkInFilesPlace(here + "\\missing.txt"));
}

// Neither a link nor a second name makes the program delete someone else's
// file or change its attributes; its own read-only file goes.
TEST_F(FileEntryTest, DeletesAndClearsOnlyThroughTheNameItself) {
    const DWORD victimAttributes = GetFileAttributesA(victim.c_str());
    ASSERT_EQ(victimAttributes & kReadOnlyHidden, kReadOnlyHidden);
    const auto attributesOf = [](const std::string& path) {
        return GetFileAttributesA(path.c_str());
    };

    EXPECT_EQ(ClearAttributesOfEntry(here + "\\symbolic.txt", victimAttributes),
              AttributeClearing::kLink);
    EXPECT_EQ(ClearAttributesOfEntry(here + "\\hard.txt", victimAttributes),
              AttributeClearing::kNotCleared);
    EXPECT_EQ(DeleteFileEntry(here + "\\symbolic.txt", victimAttributes), EntryDeletion::kLink);
    EXPECT_EQ(DeleteFileEntry(here + "\\hard.txt", victimAttributes), EntryDeletion::kNotDeleted);
    EXPECT_EQ(ReadFile(victim), "someone else's");
    EXPECT_EQ(attributesOf(victim), victimAttributes);

    const std::string own = here + "\\own.txt";
    WriteFile(own, "own");
    ASSERT_TRUE(SetFileAttributesA(own.c_str(), kReadOnlyHidden));
    EXPECT_EQ(DeleteFileEntryAt(own), EntryDeletion::kNotDeleted) << "as DeleteFile leaves it";
    EXPECT_EQ(DeleteFileEntry(own, attributesOf(own)), EntryDeletion::kDeleted);
    EXPECT_FALSE(FileExists(own));

    // Without read-only and hidden, a second name goes as itself.
    ASSERT_TRUE(SetFileAttributesA(victim.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(DeleteFileEntryAt(here + "\\hard.txt"), EntryDeletion::kDeleted);
    EXPECT_EQ(ReadFile(victim), "someone else's");
}

}  // namespace
}  // namespace qs::test
