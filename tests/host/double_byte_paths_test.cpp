// Paths in a double-byte ANSI code page (932, Japanese), whose characters can
// end in the byte of "\". Every rule that joins, trims or splits a path must see
// such a character whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/paths.h"
#include "base/core/text.h"
#include "code_pages.h"
#include "install/core/placement_rules.h"
#include "install/core/registration.h"
#include "install/core/shortcut_rules.h"
#include "setup/core/install_paths.h"
#include "setup/core/product_start.h"
#include "setup/core/program_group.h"
#include "setup/core/setup_switches.h"
#include "uninstall/core/removal_command.h"
#include "uninstall/core/removal_paths.h"
#include "wizard/core/wizard_rules.h"

// 機能 (8B 40 94 5C) and ソ (83 5C): both end in 0x5C. Written as macros so that
// the literal after them cannot run into their hexadecimal escapes.
#define KINO "\x8B\x40\x94\x5C"
#define SO "\x83\x5C"

namespace qs {
namespace {

using test::CodePage932;
using test::SingleByte;

// Which bytes lead: 0x5C after a lead byte is its second half, after any other
// byte a separator. The single-byte reading is the control.
TEST(DoubleBytePaths, A5CAfterALeadByteIsNoSeparator) {
    struct Case {
        const char* path;
        // Whether it ends with a separator in code page 932, and in a single-byte
        // code page (the control: every 0x5C is one).
        bool endsWithSeparator932;
        bool endsWithSeparatorSingleByte;
    };
    const Case cases[] = {
        {"C:\\" KINO, false, true},    {"C:\\" KINO "\\", true, true}, {"\x81\x5C", false, true},
        {"\x9F\x5C", false, true},     {"\xE0\x5C", false, true},      {"\xFC\x5C", false, true},
        {"\x80\x5C", true, true},      {"\xA0\x5C", true, true},       {"\xFD\x5C", true, true},
        {SO SO, false, true},          {"\x83\x5C\x5C", true, true},   {"a\x83", false, false},
        {"C:\\" KINO "/", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(EndsWithSeparator(c.path, CodePage932()), c.endsWithSeparator932);
        EXPECT_EQ(EndsWithSeparator(c.path, SingleByte()), c.endsWithSeparatorSingleByte);
    }
}

TEST(DoubleBytePaths, EveryRuleReadsWholeCharacters) {
    const LeadBytes& cp = CodePage932();
    SetupContext setup;
    setup.installFolder = "C:\\" KINO;
    struct Case {
        const char* what;
        std::string got;
        std::string expected;
    };
    const Case cases[] = {
        {"join", JoinPath("C:\\" KINO, "Qshot6.exe", cp), "C:\\" KINO "\\Qshot6.exe"},
        {"join after a separator", JoinPath("C:\\" KINO "\\", "a", cp), "C:\\" KINO "\\a"},
        {"drive and directory", DriveAndDirectory("C:\\" SO "QshUnInst.exe", cp), "C:\\"},
        {"parent", GetParentFolder("C:\\" KINO "\\" SO, cp), "C:\\" KINO},
        {"parent of a folder with its separator", GetParentFolder("C:\\A\\" SO "\\", cp), "C:\\A"},
        {"-instdir", ReadSetupSwitches({"setup.exe", "-instdir", "C:\\" KINO}, cp).installFolder,
         "C:\\" KINO},
        {"-instdir with a separator",
         ReadSetupSwitches({"setup.exe", "-instdir", "C:\\" KINO "\\"}, cp).installFolder,
         "C:\\" KINO},
        {"installed folder", ChooseInstalledFolder("C:\\" KINO, "", cp), "C:\\" KINO},
        {"App Paths", ChooseInstalledFolder("", "C:\\" KINO "\\Qshot6.exe", cp), "C:\\" KINO},
        {"App Paths of a file beside a folder",
         FolderBeforeProductExe("C:\\" KINO "Qshot6.exe", cp), ""},
        {"Program Files", WithoutTrailingBackslash("D:\\" KINO, cp), "D:\\" KINO},
        {"source folder", FolderOfProgram("C:\\" SO "setup.exe", cp), "C:"},
        {"product start", ProductStart("C:\\" KINO, cp).program, "C:\\" KINO "\\Qshot6.exe"},
        {"App Paths value", std::get<std::string>(RegistrationEntries(setup, "", "", cp)[2].data),
         "C:\\" KINO "\\Qshot6.exe"},
        {"wizard destination", DestinationFor("C:\\" KINO, FolderVerdict::TakeSubfolder, cp),
         "C:\\" KINO "\\Quillshot 6"},
        {"startup folder name", std::string(LastPathPart("C:\\U\\" SO "\\Start" SO "up", cp)),
         "Start" SO "up"},
        {"program group", NormalizeProgramGroup("/" KINO "/", cp), KINO},
        {"group recovered from a log",
         ProgramGroupOfLine("Shell Link: C:\\P\\" KINO "\\" SO ".lnk",
                            MatchingFolders("C:\\P", "C:\\S", cp), cp)
             .value_or("(none)"),
         KINO},
        {"Programs folder", MatchingFolders("C:\\" KINO, "", cp).programs, "c:\\" KINO "\\"},
        {"pattern source", FoldersForPattern(SO "\\*.dll", "C:\\S", "C:\\Q", cp).source,
         "C:\\S\\" SO},
        {"pattern without folder", FoldersForPattern(SO "*.dll", "C:\\S", "C:\\Q", cp).target,
         "C:\\Q"},
        {"removal entry", MatchEntryPath("C:\\" KINO, SO "\\*", SO, cp).value_or("(none)"),
         "C:\\" KINO "\\" SO "\\" SO},
        {"removal name", std::string(LastComponent("h\\" SO, cp)), SO},
        {"walk up", NextFolderUp("C:\\" KINO "\\" SO, cp), "C:\\" KINO},
        {"removal copy's folder",
         OwnRemovalFolder("C:\\T\\" KINO "\\uni1.tmp\\uni2.tmp", "C:\\T\\" KINO "\\", cp),
         "C:\\T\\" KINO "\\uni1.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(DoubleBytePaths, FolderListsSplitAtSeparatorsOnly) {
    const LeadBytes& cp = CodePage932();
    using Folders = std::vector<std::string>;
    EXPECT_EQ(FolderChain("C:\\" KINO "\\" SO "\\sub", cp),
              (Folders{"C:\\" KINO, "C:\\" KINO "\\" SO}));
    EXPECT_EQ(FolderChain("C:\\" KINO, cp), Folders{});
    EXPECT_EQ(FolderChain(SO "\\a", cp), Folders{SO});
    EXPECT_EQ(ProgramGroupFolders("C:\\P", KINO "\\A", cp),
              (Folders{"C:\\P\\" KINO, "C:\\P\\" KINO "\\A"}));
    // The control: read byte by byte, the folder 機能 is made as 機 and a half.
    EXPECT_EQ(FolderChain("C:\\" KINO "\\sub", SingleByte()), Folders{"C:\\\x8B\x40\x94"});
}

TEST(DoubleBytePaths, NamesAndComparisons) {
    const LeadBytes& cp = CodePage932();
    struct Case {
        const char* what;
        bool got;
        bool expected;
    };
    const Case cases[] = {
        {"a name under a double-byte folder", StaysInsideFolder(KINO "\\a.dll", cp), true},
        {"a climb that only a byte-wise reading sees", StaysInsideFolder(SO "..\\..\\a", cp),
         false},
        {"a name ending in 0x5C is one entry", NamesOneEntry(SO, cp), true},
        {"a separator before the name", SameFolderText("C:\\" KINO, "C:\\" KINO "\\", cp), true},
        // ア (83 41) and ャ (83 61): their second bytes differ like A and a.
        {"second bytes have no case", SameFolderText("C:\\\x83\x41", "C:\\\x83\x61", cp), false},
        {"first bytes have", EqualsIgnoreCase("C:\\Q\x83\x41", "c:\\q\x83\x41", cp), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
}

}  // namespace
}  // namespace qs
