#include "install/core/registration.h"

#include <gtest/gtest.h>

#include "code_pages.h"

namespace qs {
namespace {

// Minor and build are filled up to two digits and may be longer, so 6, 1, 123 gives 6.01.123. The
// fourth number is left out.
TEST(DisplayVersion, ShowsMajorMinorAndBuildOnly) {
    EXPECT_EQ(DisplayVersion({6, 30, 2, 0}), "6.30.02");
    EXPECT_EQ(DisplayVersion({6, 1, 0, 5}), "6.01.00");
    EXPECT_EQ(DisplayVersion({6, 1, 123, 0}), "6.01.123");
}

TEST(RegistrationEntries, AreWrittenInThisOrderWithTheUninstallerQuoted) {
    SetupContext setup;
    setup.installFolder = "C:\\Program Files (x86)\\Quillshot 6";
    setup.allUsers = true;
    setup.productVersion = {6, 30, 2, 0};
    std::vector<RegistryEntry> entries =
        RegistrationEntries(setup, "Quillshot 6", "https://www.brackenfold.com", test::SingleByte(),
                            Removal::kPossible, {"20250114", 1234});
    using Data = std::variant<std::string, uint32_t>;
    struct Expected {
        const char* key;
        const char* name;
        Data data;
    };
    const Expected expected[] = {
        {kProductKey, "AllUsers", "B"},
        {kProductKey, "Path", "C:\\Program Files (x86)\\Quillshot 6"},
        {kProductAppPathKey, "", "C:\\Program Files (x86)\\Quillshot 6\\Qshot6.exe"},
        {kProductUninstallKey, "Contact", "Support"},
        {kProductUninstallKey, "DisplayName", "Quillshot 6"},
        {kProductUninstallKey, "Publisher", "Brackenfold Technology LLC"},
        {kProductUninstallKey, "UninstallString",
         "\"C:\\Program Files (x86)\\Quillshot 6\\QshUnInst.exe\""},
        {kProductUninstallKey, "URLInfoAbout", "https://www.brackenfold.com"},
        {kProductUninstallKey, "QuietUninstallString",
         "\"C:\\Program Files (x86)\\Quillshot 6\\QshUnInst.exe\" -s"},
        {kProductUninstallKey, "InstallLocation", "C:\\Program Files (x86)\\Quillshot 6"},
        {kProductUninstallKey, "DisplayIcon", "C:\\Program Files (x86)\\Quillshot 6\\Qshot6.exe"},
        {kProductUninstallKey, "EstimatedSize", uint32_t{1234}},
        {kProductUninstallKey, "InstallDate", "20250114"},
        {kProductUninstallKey, "NoModify", uint32_t{1}},
        {kProductUninstallKey, "NoRepair", uint32_t{1}},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_STREQ(entries[i].key, expected[i].key) << i;
        EXPECT_STREQ(entries[i].name, expected[i].name) << i;
        EXPECT_EQ(entries[i].data, expected[i].data) << entries[i].name;
    }
    setup.allUsers = false;
    EXPECT_EQ(RegistrationEntries(setup, "", "", test::SingleByte()).front().data, Data("A"));
    // A drive root chosen in the folder browser keeps its backslash.
    setup.installFolder = "D:\\";
    EXPECT_EQ(RegistrationEntries(setup, "", "", test::SingleByte())[2].data,
              Data("D:\\Qshot6.exe"));
}

// Without the uninstall key Windows does not list the product among the installed programs, where
// it would offer a removal that cannot work.
TEST(RegistrationEntries, AnInstallationThatCannotBeRemovedGetsOnlyItsProductKeyAndAppPath) {
    SetupContext setup;
    setup.installFolder = "C:\\Quillshot 6";
    std::vector<RegistryEntry> entries =
        RegistrationEntries(setup, "", "", test::SingleByte(), Removal::kImpossible);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_STREQ(entries[0].name, "AllUsers");
    EXPECT_STREQ(entries[1].name, "Path");
    EXPECT_STREQ(entries[2].key, kProductAppPathKey);
}

// The version is what a deployment tool detects the product by: it is
// written only over an installation that is complete, a restart aside.
TEST(VersionEntry, IsWrittenOnlyWhenTheInstallationIsComplete) {
    struct Case {
        const char* what;
        bool failed;
        bool restartNeeded;
        Removal removal;
        bool written;
    };
    const Case cases[] = {
        {"complete", false, false, Removal::kPossible, true},
        {"complete once Windows has restarted", false, true, Removal::kPossible, true},
        {"incomplete", true, false, Removal::kPossible, false},
        {"incomplete, and waiting for the restart", true, true, Removal::kPossible, false},
        {"without an entry", false, false, Removal::kImpossible, false},
    };
    for (const Case& c : cases) {
        SetupContext setup;
        setup.productVersion = {6, 31, 0, 0};
        setup.restartNeeded = c.restartNeeded;
        if (c.failed) setup.failures.Note("C:\\Quillshot 6\\readme.txt", 32);
        const std::optional<RegistryEntry> entry = VersionEntry(setup, c.removal);
        ASSERT_EQ(entry.has_value(), c.written) << c.what;
        if (!entry) continue;
        EXPECT_STREQ(entry->key, kProductUninstallKey);
        EXPECT_STREQ(entry->name, "DisplayVersion");
        EXPECT_EQ(entry->data, (std::variant<std::string, uint32_t>("6.31.00")));
    }
}

TEST(RegistrationEntries, DateAndSizeAreWrittenAsWindowsReadsThem) {
    EXPECT_EQ(InstallDateText(2025, 1, 4), "20250104");
    EXPECT_EQ(InstallDateText(1999, 12, 31), "19991231");
    struct Case {
        uint64_t bytes;
        uint32_t kilobytes;
    };
    // Sizes are rounded up to whole kilobytes, so 1025 bytes give 2. The last size would round up
    // to 0x100000000, which does not fit in 32 bits and would wrap to 0, so the result stays at
    // the largest value.
    const Case cases[] = {
        {0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {uint64_t{0xFFFFFFFF} * 1024 + 1, 0xFFFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(EstimatedSizeOf(c.bytes), c.kilobytes) << c.bytes;
}

}  // namespace
}  // namespace qs
