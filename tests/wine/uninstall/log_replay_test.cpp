// Replaying uninstall logs against real files and folders.
#include "uninstall/win32/log_replay.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/wine_test.h"

namespace qs::test {
namespace {

// ASSERT_TRUE returns from this helper alone, so a failure marks the test as failed while the test
// body runs on. CreateDirectoryA makes one level and fails on a folder that already exists, so
// callers make parents first and name each folder once.
void MakeFolder(const std::string& path) {
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
}

// The attributes come last because a file that is already read-only could not be written. Callers
// pass them to show which deletions a read-only or hidden file survives.
void MakeFile(const std::string& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    WriteFile(path, "x");
    ASSERT_TRUE(FileExists(path)) << path;
    SetFileAttributesA(path.c_str(), attributes);
}

// Every line gets its own CR LF, the last one too: "a" and "b" give "a\r\nb\r\n".
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// An installation folder with its log beside the things the log names.
struct Installation {
    // Must stay the first member: the initialisers of folder and log read it, and members are
    // initialised in the order they are declared. It is also destroyed last.
    ScratchFolder scratch;
    std::string folder = scratch / "Quillshot 6";
    // The log lies next to the installation folder, not in it, so a pattern such as "*.*" replayed
    // on the folder cannot match the log or change a count.
    std::string log = scratch / "QshUnInst.log";
    // Makes the folder but no log. A test that writes none has the case of a missing log.
    Installation() { CreateDirectoryA(folder.c_str(), nullptr); }
    std::string operator/(const std::string& name) const { return folder + "\\" + name; }
};

// Group has no line in the log, so it can go only by the walk up from Sub. The walk has to end at
// Programs, which other.txt keeps from being empty. Two replays of the same log show the walk
// first blocked and then completed.
TEST(ReplayLinksAndFolders, DeletesShortcutsFirstThenWalksUpWhileFoldersAreEmpty) {
    ScratchFolder scratch;
    std::string programs = scratch / "Programs";
    std::string group = programs + "\\Group";
    std::string sub = group + "\\Sub";
    MakeFolder(programs);
    MakeFolder(group);
    MakeFolder(sub);
    MakeFile(programs + "\\other.txt");  // Programs holds something of its own
    MakeFile(group + "\\Quillshot 6.lnk");
    MakeFile(sub + "\\Help.lnk", FILE_ATTRIBUTE_READONLY);  // attributes are not changed first
    MakeFolder(scratch / "Empty");  // the walk never starts above a folder that is not there
    // The folders come first in the file: every shortcut still goes before any of them.
    WriteFile(scratch / "QshUnInst.log", Lines({
                                             "Made Dir: " + scratch / "Empty\\Gone",
                                             "Made Dir: " + sub,
                                             "Shell Link: " + group + "\\Quillshot 6.lnk",
                                             "Shell Link: " + sub + "\\Help.lnk",
                                         }));

    // Quillshot 6.lnk goes, but the read-only Help.lnk cannot be deleted. Sub is therefore not
    // empty, and Group still holds Sub, so neither folder is removed.
    ReplayLinksAndFolders(scratch / "QshUnInst.log");

    EXPECT_FALSE(FileExists(group + "\\Quillshot 6.lnk"));
    EXPECT_TRUE(FileExists(sub + "\\Help.lnk"));  // read-only: it stays, and so does Sub
    EXPECT_TRUE(FileExists(group));
    SetFileAttributesA((sub + "\\Help.lnk").c_str(), FILE_ATTRIBUTE_NORMAL);

    // The log now also names a shortcut that is already gone, which must not stop the rest.
    // Help.lnk goes, then Sub, then Group.
    ReplayLinksAndFolders(scratch / "QshUnInst.log");

    EXPECT_FALSE(FileExists(sub));
    EXPECT_FALSE(FileExists(group));
    EXPECT_TRUE(FileExists(programs + "\\other.txt"));
    // Empty could be removed, being empty, but its only mention is as the parent of the missing
    // Empty\Gone.
    EXPECT_TRUE(FileExists(scratch / "Empty"));
    EXPECT_TRUE(FileExists(scratch / "QshUnInst.log"));  // the log is only read
}

// What decides is the end of the name, compared without regard to case: Help.lnk.bak contains
// ".lnk" but does not end in it. The log is plain text that may name anything, so this rule keeps
// a Shell Link line from deleting other files.
TEST(ReplayLinksAndFolders, AShellLinkLineDeletesNothingButAShortcutFile) {
    ScratchFolder scratch;
    MakeFile(scratch / "Quillshot 6.LNK");  // control: a shortcut, in any case
    MakeFile(scratch / "Help.lnk");
    MakeFile(scratch / "Qshot6.ini");
    MakeFile(scratch / "Help.lnk.bak");
    MakeFolder(scratch / "Folder.lnk");  // a folder of that name is not a shortcut file
    // The / operator binds tighter than +, so each entry is the prefix followed by a complete
    // path.
    WriteFile(scratch / "QshUnInst.log", Lines({
                                             "Shell Link: " + scratch / "Quillshot 6.LNK",
                                             "Shell Link: " + scratch / "Help.lnk",
                                             "Shell Link: " + scratch / "Qshot6.ini",
                                             "Shell Link: " + scratch / "Help.lnk.bak",
                                             "Shell Link: " + scratch / "Folder.lnk",
                                         }));

    ReplayLinksAndFolders(scratch / "QshUnInst.log");

    EXPECT_FALSE(FileExists(scratch / "Quillshot 6.LNK"));
    EXPECT_FALSE(FileExists(scratch / "Help.lnk"));
    EXPECT_TRUE(FileExists(scratch / "Qshot6.ini"));
    EXPECT_TRUE(FileExists(scratch / "Help.lnk.bak"));
    EXPECT_TRUE(FileExists(scratch / "Folder.lnk"));
}

// Each log line tries one rule of the syntax. With ">" the name after it is deleted and the source
// stays, so b.dll goes and a.dll remains. Text after "|" is a remark, and the file named obsolete
// is there to catch its being read as a name. Prefixes are case-sensitive, which spares lower.dll,
// and blanks at the end are dropped. keep.dll is named nowhere.
TEST(ReplayFileRemoval, DeletesWhatEachFileLineNamesInTheFolder) {
    Installation install;
    for (const char* name : {"a.dll", "b.dll", "c.dll", "x64.dll", "ind.dll", "over.dat", "old.dll",
                             "obsolete", "lower.dll", "spaced.dll", "keep.dll"}) {
        MakeFile(install / name);
    }
    MakeFolder(install / "help");
    // Unlike the shortcuts of ReplayLinksAndFolders, installed files must go even when they are
    // read-only, hidden or both.
    MakeFile(install / "help\\a.chm", FILE_ATTRIBUTE_READONLY);
    MakeFile(install / "help\\b.chm", FILE_ATTRIBUTE_HIDDEN);
    MakeFile(install / "help\\c.chm", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    MakeFile(install / "help\\index.txt");
    MakeFolder(install / "help\\topics.chm");  // a sub-folder that matches stays as it is
    // The hidden attribute is a marker: if the replay reset the attributes of whatever matches
    // *.chm before looking at its type, the check at the end would find it lost.
    SetFileAttributesA((install / "help\\topics.chm").c_str(),
                       FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    WriteFile(install.log, Lines({
                               "File Copy: a.dll > b.dll",
                               "File Copy: c.dll",
                               "File Copy x64: x64.dll",
                               "File Copy ind: ind.dll",
                               "File Overwrite: over.dat",
                               "File Del: old.dll | obsolete",
                               "file copy: lower.dll",
                               "File Copy: spaced.dll   \t",
                               "File Copy: help\\*.chm",
                           }));

    ReplayFileRemoval(install.log, install.folder);

    for (const char* gone : {"b.dll", "c.dll", "x64.dll", "ind.dll", "over.dat", "old.dll",
                             "spaced.dll", "help\\a.chm", "help\\b.chm", "help\\c.chm"}) {
        EXPECT_FALSE(FileExists(install / gone)) << gone;
    }
    for (const char* kept :
         {"a.dll", "obsolete", "lower.dll", "keep.dll", "help\\index.txt", "help\\topics.chm"}) {
        EXPECT_TRUE(FileExists(install / kept)) << kept;
    }
    EXPECT_TRUE(GetFileAttributesA((install / "help\\topics.chm").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(FileExists(install.log));
}

// Lines are handled in file order, once each. outer is tried while inner is still in it and stays,
// though it is empty afterwards. nested is left empty too, but no line names it, and this replay
// does not walk up to parents as ReplayLinksAndFolders does.
TEST(ReplayFileRemoval, RemovesLoggedSubfoldersOnlyWhenEmptyAndNoParent) {
    Installation install;
    for (const char* folder : {"empty", "full", "outer", "outer\\inner", "nested", "nested\\deep"})
        MakeFolder(install / folder);
    MakeFile(install / "full\\readme.txt");
    WriteFile(install.log, Lines({
                               "Make Dir: empty",
                               "Make Dir: full",
                               "Make Dir: outer",  // still holds inner, listed after it
                               "Make Dir: outer\\inner",
                               "Make Dir: nested\\deep",
                               "Make Dir: missing",
                           }));

    ReplayFileRemoval(install.log, install.folder + "\\");  // a doubled "\" reads as one

    EXPECT_FALSE(FileExists(install / "empty"));
    // The file's survival also proves that its folder full is still there.
    EXPECT_TRUE(FileExists(install / "full\\readme.txt"));
    EXPECT_TRUE(FileExists(install / "outer"));
    EXPECT_FALSE(FileExists(install / "outer\\inner"));
    EXPECT_FALSE(FileExists(install / "nested\\deep"));
    EXPECT_TRUE(FileExists(install / "nested"));
    EXPECT_TRUE(FileExists(install.folder));
}

TEST(ReplayFileRemoval, WithOneKindActsOnlyOnItsLinesButStillRemovesEmptyFolders) {
    Installation install;
    MakeFile(install / "a.dll");
    MakeFile(install / "old.dll");
    MakeFolder(install / "plugins");
    WriteFile(install.log, Lines({
                               "File Copy: a.dll",
                               "File Del: old.dll",
                               "Make Dir: plugins",
                           }));

    ReplayFileRemoval(install.log, install.folder, FileLines::kDeletedBeforeUpgrade);

    EXPECT_TRUE(FileExists(install / "a.dll"));
    EXPECT_FALSE(FileExists(install / "old.dll"));
    EXPECT_FALSE(FileExists(install / "plugins"));
}

// Names are tried that lead out by "..", by an absolute path, by a drive-relative path, after ">"
// and through a pattern. A refused name is skipped whole, not cut down to its last part.
TEST(ReplayFileRemoval, PassesOverNamesThatLeaveTheFolder) {
    Installation install;
    const std::string& outside = install.scratch.Path();
    MakeFile(install.scratch / "victim.dll");
    MakeFile(install.scratch / "other.dll");
    MakeFolder(install.scratch / "Shared");
    // Twins of the outside names. They would be deleted if a refused name such as ..\victim.dll
    // were reduced to victim.dll and looked up in the folder.
    MakeFile(install / "victim.dll");
    MakeFolder(install / "Shared");
    MakeFolder(install / "sub");
    std::string absolute = outside + "\\victim.dll";
    // Leaves out the character at index 2, the backslash after the colon, so the path must begin
    // with a drive letter. Such a name does not start with a backslash, yet it still does not
    // belong to the folder.
    std::string driveRelative = absolute.substr(0, 2) + absolute.substr(3);  // "C:users\..."
    WriteFile(install.log, Lines({
                               "File Del: ..\\victim.dll",
                               "File Del: " + absolute,
                               "File Del: " + driveRelative,
                               "File Copy: other.dll > ..\\other.dll",
                               "File Del: sub\\..\\..\\*.dll",
                               "Make Dir: ..\\Shared",
                               "Make Dir: " + outside + "\\Shared",
                           }));

    ReplayFileRemoval(install.log, install.folder);

    EXPECT_TRUE(FileExists(install.scratch / "victim.dll"));
    EXPECT_TRUE(FileExists(install.scratch / "other.dll"));
    EXPECT_TRUE(FileExists(install.scratch / "Shared"));
    EXPECT_TRUE(FileExists(install / "victim.dll"));
    EXPECT_TRUE(FileExists(install / "Shared"));

    // Control: the same kinds of names, kept inside the folder, act.
    WriteFile(install.log, Lines({
                               "File Del: sub\\..\\victim.dll",
                               "Make Dir: sub\\..\\Shared",
                           }));

    // sub\..\victim.dll goes down one level and up one, ending inside the folder, so it is
    // accepted. sub\..\..\*.dll above goes up once more and ends outside. The rule is about where
    // a name leads, not about the presence of "..".
    ReplayFileRemoval(install.log, install.folder);

    EXPECT_FALSE(FileExists(install / "victim.dll"));
    EXPECT_FALSE(FileExists(install / "Shared"));
    EXPECT_TRUE(FileExists(install.scratch / "victim.dll"));
    EXPECT_TRUE(FileExists(install.scratch / "Shared"));
}

TEST(ReplayFileRemoval, ReadsALongLineAsPiecesOf511Characters) {
    Installation install;
    for (const char* name : {"a.dll", "b.dll", "tail.dll"}) MakeFile(install / name);
    // 18 characters before the filling make 618 in all. The first piece of 511 still holds the
    // whole name and its "|", so a.dll is deleted; the remaining 107 letters have no prefix and do
    // nothing.
    std::string annotated = "File Del: a.dll | " + std::string(600, 'n');
    // Its first piece is 511 characters long; the second begins with a prefix.
    std::string joined = "File Copy: " + std::string(500, 'x') + "File Del: b.dll";
    // The second piece, "tail.dll", begins with no prefix and is skipped.
    std::string split = "File Del: " + std::string(501, 'y') + "tail.dll";
    // 11 characters of prefix, 500 of filling and 15 of the second entry. The first two make
    // exactly 511, so "File Del: b.dll" starts a new piece. Changing either text without the
    // filling moves that border and the test loses its point.
    ASSERT_EQ(joined.size(), 526u);
    WriteFile(install.log, Lines({annotated, joined, split}));

    ReplayFileRemoval(install.log, install.folder);

    // b.dll goes only if the rest of a long line is read as a line of its own. The 500 and 501
    // letter names in the first pieces match no file.
    EXPECT_FALSE(FileExists(install / "a.dll"));
    EXPECT_FALSE(FileExists(install / "b.dll"));
    EXPECT_TRUE(FileExists(install / "tail.dll"));
}

// What a user who can write into the installation folder, or who owns the
// folder of a program group, can put there: a link where a folder of the
// product was. The same log replayed over real folders (the control) deletes
// and removes what it names; over links it leaves what they point to as it was.
TEST(Replay, NothingIsDeletedOrRemovedBehindALink) {
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "links" : "real folders");
        // Made anew in each pass, so the second does not start from what the first left behind.
        Installation install;
        const std::string help = install / "help";
        const std::string group = install.scratch / "Group";
        const std::string others = install.scratch / "others";
        const std::string empty = install.scratch / "empty";
        for (const std::string& folder : {others, others + "\\sub", empty}) MakeFolder(folder);
        for (const char* name : {"a.htm", "b.txt", "Help.lnk", "keep.txt"})
            MakeFile(others + "\\" + name);
        // Declared after install and so destroyed before it: the links are gone by the time the
        // scratch folder is cleared. In the pass with real folders they stay empty.
        std::optional<PlantedLink> helpLink, groupLink;
        if (linked) {
            helpLink.emplace(help, others);
            groupLink.emplace(group, empty);
            ASSERT_TRUE(helpLink->Planted() && groupLink->Planted());
            // Without this the linked pass could succeed for the wrong reason, with a link that
            // programs do not see as one.
            ASSERT_TRUE(GetFileAttributesA(help.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
        } else {
            MakeFolder(help);
            MakeFolder(group);
            for (const char* name : {"sub", "a.htm", "b.txt", "Help.lnk", "keep.txt"}) {
                if (std::string(name) == "sub")
                    MakeFolder(help + "\\sub");
                else
                    MakeFile(help + "\\" + name);
            }
        }
        // Every line leads through help or group. Some folder names end in a backslash, a form in
        // which a path can mean the link's target instead of the link, so the check must hold for
        // it too.
        WriteFile(install.log, Lines({
                                   "Shell Link: " + help + "\\Help.lnk",
                                   "Made Dir: " + group + "\\",
                                   "File Copy: help\\*.htm",
                                   "File Copy: b.txt > help\\b.txt",
                                   "Make Dir: help\\sub",
                                   "Make Dir: help\\",
                               }));

        ReplayLinksAndFolders(install.log);
        ReplayFileRemoval(install.log, install.folder);

        if (linked) {
            // The list is sorted by character code, which puts the capital H before the small
            // letters. Nothing is missing from it, not even the empty folder sub, which could have
            // been removed.
            EXPECT_EQ(ListFolder(others, true),
                      (std::vector<std::string>{"Help.lnk", "a.htm", "b.txt", "keep.txt", "sub"}));
            // The target of the group link is empty, so only the refusal to act through a link
            // keeps it.
            EXPECT_TRUE(FileExists(empty));
            EXPECT_TRUE(GetFileAttributesA(help.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
        } else {
            // keep.txt has no line in the log, and its presence makes the removal of help fail.
            // Everything else was named and is gone, Help.lnk through the first replay and the
            // rest through the second.
            EXPECT_EQ(ListFolder(help, true), std::vector<std::string>{"keep.txt"});
            EXPECT_FALSE(FileExists(group));
        }
    }
}

// The folder named empty could be removed at once, so its survival shows that without a log
// nothing is tidied up either.
TEST(Replay, AMissingLogChangesNothing) {
    Installation install;
    MakeFile(install / "a.dll");
    MakeFolder(install / "empty");

    ReplayLinksAndFolders(install.log);
    ReplayFileRemoval(install.log, install.folder);

    EXPECT_TRUE(FileExists(install / "a.dll"));
    EXPECT_TRUE(FileExists(install / "empty"));
}

// The calls build on each other: once a.dll is deleted, "*.*" finds b.dll and c.txt and returns 2,
// with sub neither counted nor entered. A folder may end in a slash, and no match or no folder
// gives 0.
TEST(DeleteMatchingFiles, DeletesMatchingFilesButNoSubfolderAndCountsThem) {
    Installation install;
    for (const char* name : {"a.dll", "b.dll", "c.txt"}) MakeFile(install / name);
    MakeFolder(install / "sub");
    MakeFile(install / "sub\\d.dll");

    EXPECT_EQ(DeleteMatchingFiles("missing.dll", install.folder), 0);
    EXPECT_EQ(DeleteMatchingFiles("a.dll", install.folder), 1);
    EXPECT_EQ(DeleteMatchingFiles("*.*", install.folder + "/"), 2);
    EXPECT_TRUE(FileExists(install / "sub\\d.dll"));
    // A search returns bare names, so the pattern's own folder part has to be put back before
    // deleting: d.dll is at sub\d.dll, not directly in the installation folder.
    EXPECT_EQ(DeleteMatchingFiles("sub/*.dll", install.folder), 1);  // found there, deleted there
    EXPECT_EQ(DeleteMatchingFiles("*.*", install / "missing"), 0);
}

TEST(DeleteMatchingFiles, AFileInUseStaysAsItWas) {
    Installation install;
    MakeFile(install / "busy.dll", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    MakeFile(install / "free.dll");
    // Share mode 0 denies every other open, including one for deletion, for as long as the handle
    // lives. It is declared after install, so it closes before the scratch folder is removed.
    UniqueFile busy(CreateFileA((install / "busy.dll").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(busy);

    // Only free.dll is counted, and the failure on busy.dll does not end the search.
    EXPECT_EQ(DeleteMatchingFiles("*.dll", install.folder), 1);

    EXPECT_TRUE(FileExists(install / "busy.dll"));
    // The mask leaves out other bits, such as the archive attribute, that the file system may set
    // by itself.
    EXPECT_EQ(GetFileAttributesA((install / "busy.dll").c_str()) &
                  (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

TEST(DeleteMatchingFiles, RefusesPathsLongerThanItsBuffer) {
    Installation install;
    // With a folder path of 40 characters room is 218: folder, backslash and name make 259, and
    // the terminating null brings it to 260. tooLong is one character longer.
    size_t room = 259 - (install.folder.size() + 1);  // the longest name that still fits
    // Keeps both names below the 255 characters a file name may have, so that only the length of
    // the whole path is tested. It also catches a folder path so long that the unsigned
    // subtraction wraps around.
    ASSERT_LT(room, 250u);
    std::string fits(room, 'f');
    std::string tooLong(room + 1, 'g');
    MakeFile(install / fits);
    // Made through the wide long-path form, which the program itself never uses.
    std::string longPath = "\\\\?\\" + install / tooLong;
    // Widens character by character, which is right for ASCII paths only.
    std::wstring wideLongPath(longPath.begin(), longPath.end());
    // The temporary closes its handle at the end of the statement, so the file is not in use later
    // and its survival comes from its length alone.
    UniqueFile(
        CreateFileW(wideLongPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_NE(GetFileAttributesW(wideLongPath.c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_EQ(DeleteMatchingFiles(tooLong, install.folder), 0);  // the search path is too long
    // The search path is short here and the pattern matches both files, but only the one whose
    // full path fits is deleted and counted.
    EXPECT_EQ(DeleteMatchingFiles("*", install.folder), 1);      // and so is the entry's path
    EXPECT_FALSE(FileExists(install / fits));
    EXPECT_NE(GetFileAttributesW(wideLongPath.c_str()), INVALID_FILE_ATTRIBUTES);
    // Needs the long form again, and runs before install's destructor clears the scratch folder.
    DeleteFileW(wideLongPath.c_str());
}

}  // namespace
}  // namespace qs::test
