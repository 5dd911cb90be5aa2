// The whole removal of an installation, in a registry sandbox and scratch
// folders that stand for the installation and every user's shell folders.
#include "uninstall/win32/uninstall_driver.h"

#include <gtest/gtest.h>

#include "base/win32/effects.h"
#include "base/win32/staging_folder.h"
#include "support/registry_sandbox.h"
#include "support/wine_test.h"
#include "uninstall/win32/registry_cleanup.h"

namespace qs::test {
namespace {

// The same path serves HKEY_LOCAL_MACHINE for all users and each hive under HKEY_USERS for a
// single user.
const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class RunUninstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // TearDown puts this folder back before the scratch folder is destroyed. Windows does not
        // remove a directory that is some process's current one.
        GetCurrentDirectoryA(sizeof savedFolder, savedFolder);
        Make(folder);
        // All users, and two users of whom only the first has shell folders.
        for (const char* scope : {"common", "alice"}) {
            // CreateDirectoryA makes one level at a time, so the scope's folder has to exist
            // before those inside it.
            Make(scratch / scope);
            for (const char* name : {"Programs", "Desktop", "Startup"}) {
                Make(scratch / (std::string(scope) + "\\" + name));
            }
        }
        for (const char* name : {"Programs", "Desktop", "Startup"}) {
            // The machine's values carry the prefix "Common ", as in "Common Desktop"; those of a
            // user, written below, have the bare name.
            SetRegString(HKEY_LOCAL_MACHINE, kShellFolders, (std::string("Common ") + name).c_str(),
                         scratch / (std::string("common\\") + name));
        }
        // A hive without the Shell Folders key. It sorts ahead of alice's, so the sweep must pass
        // over it to reach hers.
        SetRegString(HKEY_USERS, "S-1-5-21-100\\Software\\Other", "x", "");
        for (const char* name : {"Programs", "Desktop", "Startup"}) {
            SetRegString(HKEY_USERS, std::string("S-1-5-21-200\\") + kShellFolders, name,
                         scratch / (std::string("alice\\") + name));
        }
    }
    void TearDown() override { SetCurrentDirectoryA(savedFolder); }

    // The shell is not told of the file types this process changes.
    const EffectsForTesting effects{{.notifyAssociationsChanged = [] {}}};

    // The result is ignored, so a folder that could not be made shows up only in a later check.
    static void Make(const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); }
    std::string In(const std::string& name) const { return folder + "\\" + name; }
    // RunUninstall is given the folder with a trailing backslash, while the member goes without
    // one for building paths and for the existence checks.
    void Uninstall() { RunUninstall(folder + "\\"); }

    char savedFolder[MAX_PATH] = {};
    ScratchFolder scratch;
    RegistrySandbox sandbox;
    // Built from scratch, so it must be declared after it: members are initialised in the order of
    // their declaration.
    std::string folder = scratch / "Quillshot 6";
};

TEST_F(RunUninstallTest, RemovesWhatTheLogListsThenTheLogAndTheEmptyFolder) {
    std::string group = scratch / "alice\\Programs\\Quillshot 6";
    Make(group);
    Make(In("help"));
    for (const char* name : {"Qshot6.exe", "QshUnInst.exe", "help\\index.htm"})
        WriteFile(In(name), "x");
    WriteFile(group + "\\Quillshot 6.lnk", "x");
    // What a setup that ended in the middle of a copy left.
    {
        StagingFolder left(folder);
        ASSERT_TRUE(left.Make());
        WriteFile(left.CopyPath(), "part of a copy");
        // DeleteFileA refuses a read-only file, so the attribute must be dealt with before this
        // leftover can go.
        SetFileAttributesA(left.CopyPath().c_str(), FILE_ATTRIBUTE_READONLY);
    }
    // The log names help and the group before the files inside them, yet a directory can be
    // removed only when it is empty. The files must therefore go first, whatever the order of the
    // lines. The log also covers a copy under a new name after ">", a wildcard, an empty line, and
    // both relative and full paths.
    WriteFile(In("QshUnInst.log"),
              "File Copy: Qshot6.exe\r\n"
              "File Copy: setup.exe > QshUnInst.exe\r\n"
              "Make Dir: help\r\n"
              "File Copy: help\\*.htm\r\n"
              "\r\n"
              "Made Dir: " +
                  group +
                  "\r\n"
                  "Shell Link: " +
                  group + "\\Quillshot 6.lnk\r\n");
    SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brackenfold\\Quillshot 6", "Path", folder);

    Uninstall();

    // A folder goes only when nothing is left in it, so this one check covers the program files,
    // help, the leftover copy and the log.
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(group));
    // The product was the maker's only subkey, so the maker key goes along with it.
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brackenfold"));
}

TEST_F(RunUninstallTest, AnEarlierVersionsLogIsReplayedAndStays) {
    WriteFile(In("Qshot6.exe"), "x");
    WriteFile(In("install.log"), "File Copy: Qshot6.exe\r\n");
    Uninstall();
    EXPECT_FALSE(FileExists(In("Qshot6.exe")));
    // This log did not list itself, and as it stays, the folder that holds it has to stay too.
    EXPECT_TRUE(FileExists(In("install.log")));
    EXPECT_TRUE(FileExists(folder));

    // Once a log names it as a file, it goes, and the folder with it.
    WriteFile(In("install.log"), "File Overwrite: install.log\r\n");
    // By now install.log is the last file in the folder, so deleting it leaves the folder empty.
    Uninstall();
    EXPECT_FALSE(FileExists(folder));
}

TEST_F(RunUninstallTest, SweepsProductShortcutsAndGroupsOfEveryScope) {
    struct Shortcut {
        std::string path;
        bool goes;
    };
    // The link's name must match as a whole: "Quillshot.lnk" lacks the 6 and stays, though it
    // begins like the product's name.
    const Shortcut shortcuts[] = {
        {scratch / "common\\Desktop\\Quillshot 6.lnk", true},
        {scratch / "common\\Startup\\Quillshot 6.lnk", true},
        {scratch / "alice\\Startup\\Quillshot 6.lnk", true},
        {scratch / "alice\\Desktop\\Quillshot 6.lnk", true},
        {scratch / "alice\\Desktop\\Another program.lnk", false},
        {scratch / "common\\Desktop\\Quillshot.lnk", false},
    };
    for (const Shortcut& s : shortcuts) WriteFile(s.path, "x");
    std::string commonGroup = scratch / "common\\Programs\\Quillshot 6";
    std::string aliceGroup = scratch / "alice\\Programs\\Quillshot 6";
    Make(commonGroup);
    Make(aliceGroup);
    Make(aliceGroup + "\\Extras");  // a sub-folder keeps the group folder
    for (const std::string& group : {commonGroup, aliceGroup}) {
        WriteFile(group + "\\Help.lnk", "x");
        // Not a shortcut, but it goes too: inside the product's group the sweep takes other files
        // as well.
        WriteFile(group + "\\notes.txt", "x");
    }

    Uninstall();  // no log at all

    for (const Shortcut& s : shortcuts) EXPECT_EQ(FileExists(s.path), !s.goes) << s.path;
    EXPECT_FALSE(FileExists(commonGroup));
    // The group folder stays because of Extras, but its own files are still swept.
    EXPECT_FALSE(FileExists(aliceGroup + "\\Help.lnk"));
    EXPECT_FALSE(FileExists(aliceGroup + "\\notes.txt"));
    EXPECT_TRUE(FileExists(aliceGroup + "\\Extras"));
    EXPECT_FALSE(FileExists(folder)) << "an empty installation folder goes too";
}

// A product name that the string table did not give must not leave "*.*" in
// the Programs folder itself to the sweep.
TEST_F(RunUninstallTest, WithoutAProductNameTheSweepTouchesNothing) {
    const std::string programs = scratch / "common\\Programs";
    WriteFile(programs + "\\Other program.lnk", "x");
    // With an empty product name, a link name built as name plus ".lnk" would be exactly this
    // file, and the group's path would be the Programs folder itself.
    WriteFile(scratch / "common\\Desktop\\.lnk", "x");

    // Called directly, because RunUninstall has no parameter for the product's name.
    SweepProductShortcuts("");

    EXPECT_TRUE(FileExists(programs + "\\Other program.lnk"));
    EXPECT_TRUE(FileExists(scratch / "common\\Desktop\\.lnk"));
    EXPECT_TRUE(FileExists(programs));
}

// The entry, from which a deployment tool runs the removal again, goes only
// once everything else has: last, and not at all when something is left.
TEST_F(RunUninstallTest, TheEntryGoesLastAndStaysWhenSomethingIsLeft) {
    const std::string entry =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillshot 6";
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "a file that cannot be deleted" : "everything goes");
        Make(folder);
        WriteFile(In("Qshot6.exe"), "x");
        WriteFile(In("QshUnInst.log"), "File Copy: Qshot6.exe\r\n");
        SetRegString(HKEY_LOCAL_MACHINE, entry, "QuietUninstallString",
                     "\"" + In("QshUnInst.exe") + "\" -s");
        ChildProcess holder;
        if (held) {
            holder = StartHelper({"--hold", In("Qshot6.exe")});
            ASSERT_TRUE(holder.Started());
        }
        std::vector<RemovalOutcome> outcomes;
        RemovalOptions options;
        options.observer = [&outcomes](const RemovalOutcome& outcome) {
            outcomes.push_back(outcome);
        };

        RunUninstall(folder + "\\", options);

        EXPECT_EQ(RegKeyExists(HKEY_LOCAL_MACHINE, entry), held);
        ASSERT_FALSE(outcomes.empty());
        EXPECT_EQ(outcomes.back().item, RemovalItem::kRegistryKey);
        EXPECT_EQ(outcomes.back().path, std::string("HKEY_LOCAL_MACHINE\\") + entry);
        EXPECT_EQ(outcomes.back().result, held ? RemovalResult::kKept : RemovalResult::kRemoved);
        holder.Kill();
    }
}

// The uninstaller runs while its copy removes the rest: a log that names it
// otherwise than by its path, or a pattern after such a name, leaves it too,
// for the copy to delete once it has ended. Its deletion now would fail and be
// left to the restart.
TEST_F(RunUninstallTest, TheRunningUninstallerIsSparedUnderEveryNameALogGivesIt) {
    WriteFile(In("Qshot6.exe"), "x");
    WriteFile(In("QshUnInst.exe"), "x");
    Make(In("help"));
    WriteFile(In("QshUnInst.log"),
              "File Copy: Qshot6.exe\r\nFile Del: .\\QshUnInst.exe\r\n"
              "File Del: help\\..\\QshUnInst.exe\r\nFile Overwrite: .\\*.exe\r\n"
              "Make Dir: help\r\n");
    std::vector<RemovalOutcome> outcomes;
    RemovalOptions options;
    options.spared = In("QshUnInst.exe");
    options.observer = [&outcomes](const RemovalOutcome& outcome) { outcomes.push_back(outcome); };

    RunUninstall(folder + "\\", options);

    EXPECT_TRUE(FileExists(In("QshUnInst.exe")));
    EXPECT_FALSE(FileExists(In("Qshot6.exe")));
    EXPECT_FALSE(FileExists(In("help")));
    for (const RemovalOutcome& outcome : outcomes) {
        EXPECT_EQ(outcome.path.find("QshUnInst.exe"), std::string::npos) << outcome.path;
    }
}

TEST_F(RunUninstallTest, AFolderThatStillHoldsSomethingStays) {
    WriteFile(In("Qshot6.exe"), "x");
    // The log written next does not list this file, and that is what keeps it.
    WriteFile(In("user picture.png"), "x");
    WriteFile(In("QshUnInst.log"), "File Copy: Qshot6.exe\r\n");
    Uninstall();
    EXPECT_FALSE(FileExists(In("Qshot6.exe")));
    // The log goes even though the folder cannot.
    EXPECT_FALSE(FileExists(In("QshUnInst.log")));
    EXPECT_TRUE(FileExists(In("user picture.png")));
}

}  // namespace
}  // namespace qs::test
