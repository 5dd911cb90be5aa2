// Copying a file to a new name and renaming the open copy over the file it
// replaces, with real files: what the copy keeps of its source, and what a
// rename that cannot be made leaves.
#include "install/win32/file_copy.h"

#include <gtest/gtest.h>

#include "support/wine_test.h"

namespace qs::test {
namespace {

struct Facts {
    DWORD attributes = 0;
    FILETIME written = {};
};

Facts FactsOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    EXPECT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << path;
    return {data.dwFileAttributes, data.ftLastWriteTime};
}

void SetWritten(const std::string& path, ULONGLONG when) {
    UniqueFile file(
        CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    FILETIME time = {static_cast<DWORD>(when), static_cast<DWORD>(when >> 32)};
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &time));
}

class CopiedFileTest : public ::testing::Test {
  protected:
    CopyBuffer buffer;
    ScratchFolder scratch;
    const std::string source = scratch / "a.dll";
};

// The copy has its source's contents, attributes and time of last writing,
// as CopyFile makes it, whatever the size (an empty file, one larger than a
// single read).
TEST_F(CopiedFileTest, KeepsTheSourcesContentsAttributesAndWriteTime) {
    struct Case {
        const char* what;
        std::string contents;
        DWORD attributes;
    };
    const Case cases[] = {
        {"a plain file", "new a", FILE_ATTRIBUTE_ARCHIVE},
        {"a read-only hidden file", "new a", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
        {"an empty file", "", FILE_ATTRIBUTE_ARCHIVE},
        {"a file larger than one read", std::string(700 * 1024 + 3, 'q'), FILE_ATTRIBUTE_ARCHIVE},
    };
    const std::string copyPath = scratch / "copy.tmp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(source, c.contents);
        SetWritten(source, 131000000000000000ULL);
        ASSERT_TRUE(SetFileAttributesA(source.c_str(), c.attributes));
        CopiedFile copy(buffer);
        ASSERT_TRUE(copy.Copy(source, copyPath));
        copy.Close();
        EXPECT_EQ(ReadFile(copyPath), c.contents);
        const Facts from = FactsOf(source), to = FactsOf(copyPath);
        EXPECT_EQ(to.attributes, from.attributes);
        EXPECT_EQ(CompareFileTime(&to.written, &from.written), 0);
        ASSERT_TRUE(SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL));
        ASSERT_TRUE(SetFileAttributesA(copyPath.c_str(), FILE_ATTRIBUTE_NORMAL));
        ASSERT_TRUE(DeleteFileA(copyPath.c_str()));
    }
}

// The copy never overwrites, and a source that cannot be read makes nothing.
TEST_F(CopiedFileTest, ATakenNameOrAnUnreadableSourceMakesNothing) {
    WriteFile(source, "new a");
    const std::string taken = scratch / "taken.dll";
    WriteFile(taken, "old");
    CopiedFile copy(buffer);
    EXPECT_FALSE(copy.Copy(source, taken));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadFile(taken), "old");

    const std::string fresh = scratch / "fresh.dll";
    EXPECT_FALSE(copy.Copy(scratch / "missing.dll", fresh));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(FileExists(fresh));
}

// The rename reaches the target however its path is spelled, across folders;
// one that cannot be made leaves the target as it was and the copy, closed,
// under its own name.
TEST_F(CopiedFileTest, RenamesOverTheTargetOrLeavesBothWhenItCannot) {
    WriteFile(source, "new a");
    ASSERT_TRUE(CreateDirectoryA((scratch / "stage").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((scratch / "sub").c_str(), nullptr));
    const std::string staged = scratch / "stage\\copy.tmp";
    const std::string target = scratch / "sub\\b.dll";
    WriteFile(target, "old b");

    CopiedFile copy(buffer);
    ASSERT_TRUE(copy.Copy(source, staged));
    EXPECT_TRUE(copy.RenameOver(scratch / "stage\\..\\sub/b.dll"));
    EXPECT_EQ(ReadFile(target), "new a");
    EXPECT_FALSE(FileExists(staged));

    // A target that another program holds without sharing.
    WriteFile(target, "old b");
    ChildProcess holder = StartHelper({"--hold", target});
    ASSERT_TRUE(holder.Started());
    ASSERT_TRUE(copy.Copy(source, staged));
    EXPECT_FALSE(copy.RenameOver(target));
    const DWORD error = GetLastError();
    EXPECT_TRUE(error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) << error;
    holder.Kill();
    EXPECT_EQ(ReadFile(target), "old b");
    EXPECT_EQ(ReadFile(staged), "new a");
    EXPECT_TRUE(DeleteFileA(staged.c_str())) << "the copy is closed";
}

}  // namespace
}  // namespace qs::test
