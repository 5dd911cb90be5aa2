// Deleting and renaming at the next restart, carried out by a real restart of
// the prefix (wineboot -r): the delayed moves, and the WININIT.INI fallback.
#include "base/win32/restart_operations.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/wine_test.h"
#include "base/core/wininit_section.h"

namespace qs::test {
namespace {

using namespace std::string_literals;

// Where the profile functions find WININIT.INI.
std::string RealWininit() {
    char folder[MAX_PATH];
    UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    return std::string(folder, length) + "\\wininit.ini";
}

class RestartTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(FileExists(RealWininit())) << "left by someone else"; }
    void TearDown() override { DeleteFileA(RealWininit().c_str()); }

    ScratchFolder scratch;
};

TEST_F(RestartTest, DeletionsAndRenamesAreCarriedOutInTheirOrder) {
    CreateDirectoryA((scratch / "with blank").c_str(), nullptr);
    const std::string gone = scratch / "with blank\\gone.txt";
    const std::string moved = scratch / "moved.txt";
    const std::string renamed = scratch / "with blank\\renamed.txt";
    // A file replaced by another: its deletion first, then the rename onto it.
    const std::string target = scratch / "target.dll";
    const std::string fresh = scratch / "target.dll.new";
    WriteFile(gone, "gone");
    WriteFile(moved, "moved");
    WriteFile(target, "old");
    WriteFile(fresh, "new");

    EXPECT_TRUE(DeleteAtRestart(gone));
    RenameAtRestart(moved, renamed);
    EXPECT_TRUE(DeleteAtRestart(target));
    RenameAtRestart(fresh, target);
    // Nothing happens before the restart.
    EXPECT_TRUE(FileExists(gone));
    EXPECT_TRUE(FileExists(moved));
    EXPECT_FALSE(FileExists(renamed));
    EXPECT_EQ(ReadFile(target), "old");
    // Delayed moves leave WININIT.INI alone.
    EXPECT_FALSE(FileExists(RealWininit()));

    ASSERT_TRUE(CarryOutRestartOperations());
    EXPECT_FALSE(FileExists(gone));
    EXPECT_FALSE(FileExists(moved));
    EXPECT_EQ(ReadFile(renamed), "moved");
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_FALSE(FileExists(fresh));
}

TEST_F(RestartTest, TheWininitFallbackIsCarriedOutAtTheRestart) {
    const std::string gone = scratch / "gone.txt";
    const std::string moved = scratch / "moved.txt";
    const std::string renamed = scratch / "renamed.txt";
    WriteFile(gone, "gone");
    WriteFile(moved, "moved");

    EXPECT_TRUE(AddWininitEntry(WininitPath(), DeletionEntry(gone)));
    EXPECT_TRUE(AddWininitEntry(WininitPath(), RenameEntry(moved, renamed)));
    EXPECT_EQ(ReadFile(RealWininit()),
              "[rename]\r\nNUL=" + gone + "\r\n" + renamed + "=" + moved + "\r\n");
    EXPECT_TRUE(FileExists(gone));

    ASSERT_TRUE(CarryOutRestartOperations());
    EXPECT_FALSE(FileExists(gone));
    EXPECT_FALSE(FileExists(moved));
    EXPECT_EQ(ReadFile(renamed), "moved");
    EXPECT_FALSE(FileExists(RealWininit())) << "removed once carried out";
}

// The system's queue of delayed moves made unusable: a value of another type in
// its place makes the system refuse every delayed move, as a system without
// them would. The value as it was comes back with the object.
class RefusedDelayedMoves {
  public:
    RefusedDelayedMoves() {
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key_, nullptr);
        DWORD size = 0;
        if (RegQueryValueExA(key_, kValue, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
            saved_.resize(size);
            RegQueryValueExA(key_, kValue, nullptr, &type_, saved_.data(), &size);
            had_ = true;
        }
        const char text[] = "not a list";
        RegSetValueExA(key_, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    }
    ~RefusedDelayedMoves() { Restore(); }
    void Restore() {
        if (key_ == nullptr) return;
        if (had_)
            RegSetValueExA(key_, kValue, 0, type_, saved_.data(),
                           static_cast<DWORD>(saved_.size()));
        else
            RegDeleteValueA(key_, kValue);
        RegCloseKey(key_);
        key_ = nullptr;
    }

  private:
    static constexpr char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
    static constexpr char kValue[] = "PendingFileRenameOperations";
    HKEY key_ = nullptr;
    DWORD type_ = 0;
    bool had_ = false;
    std::vector<BYTE> saved_;
};

TEST_F(RestartTest, WhereDelayedMovesAreRefusedTheRequestsGoToWininit) {
    const std::string gone = scratch / "gone.txt";
    const std::string moved = scratch / "moved.txt";
    const std::string renamed = scratch / "renamed.txt";
    WriteFile(gone, "gone");
    WriteFile(moved, "moved");

    RefusedDelayedMoves refused;
    ASSERT_FALSE(MoveFileExA(gone.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) << "control";
    EXPECT_TRUE(DeleteAtRestart(gone));
    RenameAtRestart(moved, renamed);
    EXPECT_EQ(ReadFile(RealWininit()),
              "[rename]\r\nNUL=" + gone + "\r\n" + renamed + "=" + moved + "\r\n");
    refused.Restore();

    ASSERT_TRUE(CarryOutRestartOperations());
    EXPECT_FALSE(FileExists(gone));
    EXPECT_EQ(ReadFile(renamed), "moved");
    EXPECT_FALSE(FileExists(moved));
}

// The fallback's section building against a profile file of the test's own.
class WininitFallbackTest : public ::testing::Test {
  protected:
    std::string Section() {
        std::string section(kRenameSectionSize * 2, '\0');
        DWORD length = GetPrivateProfileSectionA("rename", section.data(),
                                                 static_cast<DWORD>(section.size()), ini.c_str());
        section.resize(length);
        return section;
    }
    void WriteSection(const std::string& entries) {
        ASSERT_TRUE(WritePrivateProfileSectionA("rename", (entries + '\0').c_str(), ini.c_str()));
    }

    ScratchFolder scratch;
    const std::string ini = scratch / "wininit.ini";
};

TEST_F(WininitFallbackTest, AddsTheEntryAfterTheExistingOnes) {
    // No file: a section that holds only the new entry.
    EXPECT_TRUE(AddWininitEntry(ini, DeletionEntry("C:\\Temp\\uni1.tmp")));
    EXPECT_EQ(Section(), "NUL=C:\\Temp\\uni1.tmp\0"s);

    // Other sections and the earlier entries stay as they were.
    WriteFile(ini, "[other]\r\nkeep=1\r\n[rename]\r\nC:\\b=C:\\a\r\nNUL=C:\\c\r\n");
    EXPECT_TRUE(AddWininitEntry(ini, RenameEntry("C:\\Q\\a.dll.new", "C:\\Q\\a.dll")));
    EXPECT_EQ(Section(), "C:\\b=C:\\a\0NUL=C:\\c\0C:\\Q\\a.dll=C:\\Q\\a.dll.new\0"s);
    char kept[16] = {};
    GetPrivateProfileStringA("other", "keep", "", kept, sizeof kept, ini.c_str());
    EXPECT_STREQ(kept, "1");
}

TEST_F(WininitFallbackTest, RefusesWhatWouldNotFitAndLeavesTheFileAsItWas) {
    const std::string entry = "NUL=C:\\x";
    // Entries of 100 characters each (with their zeros), up to just below the
    // point where the new entry, its zero and the final zero fill the buffer.
    auto entries = [](size_t total) {
        std::string section;
        for (int i = 0; section.size() + 100 <= total; ++i) {
            char key[8];
            std::snprintf(key, sizeof key, "%05d", i);
            section += std::string(key) + "=" + std::string(93, 'v') + '\0';
        }
        std::string last = "k=";
        last += std::string(total - section.size() - last.size() - 1, 'w');
        return section + last + '\0';
    };
    const std::string fits = entries(kRenameSectionSize - entry.size() - 2);
    WriteSection(fits);
    EXPECT_TRUE(AddWininitEntry(ini, entry));
    EXPECT_EQ(Section(), fits + entry + '\0');

    const std::string full = entries(kRenameSectionSize - entry.size() - 1);
    WriteSection(full);
    const std::string before = ReadFile(ini);
    EXPECT_FALSE(AddWininitEntry(ini, entry));
    EXPECT_EQ(ReadFile(ini), before);

    // A section larger than the buffer reads back cut short: written back, it
    // would lose its last entries.
    WriteSection(entries(kRenameSectionSize + 500));
    const std::string larger = ReadFile(ini);
    EXPECT_FALSE(AddWininitEntry(ini, entry));
    EXPECT_EQ(ReadFile(ini), larger);

    // An entry that would read back as two.
    EXPECT_FALSE(AddWininitEntry(ini, DeletionEntry("C:\\a\r\nNUL=C:\\Windows\\win.ini")));
    EXPECT_EQ(ReadFile(ini), larger);
}

// What the section's bytes read as agrees with what the profile functions
// read of them: the 16384-byte limit is the same for a file that setup edits
// as bytes.
TEST_F(WininitFallbackTest, TheSectionReadsAsTheProfileFunctionsReadIt) {
    const char* const files[] = {
        "[rename]\r\nC:\\b=C:\\a\r\nNUL=C:\\c\r\n",
        "x=1\r\n[other]\r\ny=2\r\n[RENAME]\r\n  C:\\b  =  C:\\a  \r\n\r\n; note\r\n"
        "no equals sign\r\n\tNUL=C:\\c\n[last]\r\nz=3",
        "[ rename ]\nNUL=C:\\c\nlast line without its end",
        "[other]\r\nNUL=C:\\c\r\n",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        WriteFile(ini, file);
        const std::optional<RenameSection> section = ReadRenameSection(file);
        ASSERT_TRUE(section);
        EXPECT_EQ(section->read, Section());
    }
}

// Another program's lines (a byte of code page 1252, a comment, a line
// without "=", blank lines, LF alone, a last line without its end) stay byte
// for byte: the new entry's line goes after the section's last entry.
TEST_F(WininitFallbackTest, AddsItsOwnLineAndKeepsEveryOtherByte) {
    const std::string before =
        "[boot]\r\nshell=explorer.exe\r\n\r\n[rename]\r\n; Thornbury's driver\r\n"
        "C:\\T\\caf\xE9.drv=C:\\T\\caf\xE9.drv.new\nwithout an equals sign\r\n";
    const std::string after = "\r\n[other]\r\nnote = caf\xE9  \r\nlast line";
    WriteFile(ini, before + after);
    EXPECT_TRUE(AddWininitEntry(ini, DeletionEntry("C:\\Temp\\uni1.tmp")));
    EXPECT_EQ(ReadFile(ini), before + "NUL=C:\\Temp\\uni1.tmp\r\n" + after);
    EXPECT_EQ(ListFolder(scratch.Path()), std::vector<std::string>{"wininit.ini"})
        << "its new file was renamed over it";
}

// A WININIT.INI that is no plain file is someone else's file under that name:
// nothing is written through it.
TEST_F(WininitFallbackTest, WritesNothingThroughALinkOrAFileWithOtherNames) {
    const std::string victim = scratch / "victim.ini";
    const std::string text = "[rename]\r\nNUL=C:\\kept\r\n";
    WriteFile(victim, text);
    {
        PlantedLink link(ini, victim);
        ASSERT_TRUE(link.Planted());
        EXPECT_FALSE(AddWininitEntry(ini, DeletionEntry("C:\\Temp\\uni1.tmp")));
        EXPECT_EQ(ReadFile(victim), text);
    }
    ASSERT_TRUE(CreateHardLinkA(ini.c_str(), victim.c_str(), nullptr));
    EXPECT_FALSE(AddWininitEntry(ini, DeletionEntry("C:\\Temp\\uni1.tmp")));
    EXPECT_EQ(ReadFile(victim), text);
    // The control: the same file as a plain one takes the entry.
    ASSERT_TRUE(DeleteFileA(ini.c_str()));
    WriteFile(ini, text);
    EXPECT_TRUE(AddWininitEntry(ini, DeletionEntry("C:\\Temp\\uni1.tmp")));
    EXPECT_EQ(ReadFile(ini), text + "NUL=C:\\Temp\\uni1.tmp\r\n");
}

}  // namespace
}  // namespace qs::test
