// Executing install scripts against real source and install folders.
#include "install/win32/install_script.h"
#include "base/win32/wow64.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/win32/setup_globals.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

// Each scenario writes a script into a scratch source folder, executes it through a FilePlacer and
// compares the resulting folder trees with an exact expected list. Source and install folders are
// siblings below one scratch folder, so a name that climbs out of either lands where a listing can
// show it. SetUp makes the source folder only; the install folder has to come from the script or
// from the test itself. The placer reports into the global g_setup.failures, which this fixture
// does not reset, so a test that counts failures must clear it first.
class InstallScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
        g_setup.sourceFolder = source;
        g_setup.installFolder = install;
    }

    void Run(const std::string& script) {
        // The script lies in the source folder itself, which is why QshUnInst.log turns up in the
        // listings of that folder.
        WriteFile(source + "\\QshUnInst.log", script);
        FilePlacer placer(source, install, g_setup.failures);
        RunInstallScript(source + "\\QshUnInst.log", placer);
    }

    // Every file and folder below the folder, relative to it, sorted.
    ScratchFolder scratch;
    // Both paths are built from scratch during construction, so scratch has to stay declared above
    // them.
    const std::string source = scratch / "package";
    const std::string install = scratch / "Quillshot 6";
};

TEST_F(InstallScriptTest, CopiesFilesAndMakesFoldersLineByLine) {
    for (const char* name : {"Qshot6.exe", "QshUnInst.exe", "readme.txt", "x64.dll", "kernel32.dll",
                             "over.txt", "del.txt", "lower.txt", "a.txt"}) {
        // Each file holds its own name, so a copy under another name can still be traced to its
        // source.
        WriteFile(source + "\\" + name, name);
    }
    ASSERT_TRUE(CreateDirectoryA((source + "\\Help").c_str(), nullptr));
    WriteFile(source + "\\Help\\Qshot6Man.chm", "manual");
    ASSERT_TRUE(CopyFileA(BuildPath("fixtures/QsFixture.dll").c_str(),
                          (source + "\\QsFixture.dll").c_str(), FALSE));

    // Keywords count only at the very start of a line and in this exact case, so lower.txt is
    // never placed. Blanks and tabs around the > are trimmed, and lines may end in \n alone.
    // Overwrite, Del, Made Dir and Shell Link lines, a name with a bar in it, an empty name and
    // one of 600 characters leave nothing in the install folder.
    Run("File Copy: readme.txt > readme-first.txt\r\n"  // no install folder yet: nothing
        "File Copy: *.exe\r\n"                          // makes the install folder
        "Make Dir: Help\n"
        "Make Dir: Lang\\En\r\n"  // one level only: Lang is missing
        "Make Dir: Help\\En\r\n"
        "File Copy: Help\\*.chm\r\n"
        "File Copy: readme.txt\t >  readme-first.txt\r\n"
        "File Copy x64: x64.dll\r\n"  // the 64-bit build runs on 64-bit Windows
        "File Copy ind: kernel32.dll\r\n"
        "File Copy ind: QsFixture.dll > Fixture.dll\r\n"
        "File Overwrite: over.txt\r\n"
        "File Del: del.txt\r\n"
        "Made Dir: " +
        scratch / "Group" +
        "\r\n"
        "Shell Link: " +
        scratch / "Group\\Quillshot 6.lnk" +
        "\r\n"
        "file copy: lower.txt\r\n"
        " File Copy: lower.txt\r\n"
        "File Copy: a.txt | note\r\n"
        "File Copy: \r\n"
        "\r\n"
        "File Copy: " +
        std::string(600, 'x') + "\r\n");

    // The list is exact, so it also proves what was passed over: kernel32.dll is missing because
    // the system provides it, while QsFixture.dll arrives under its new name.
    EXPECT_EQ(
        ListFolder(install, true),
        (std::vector<std::string>{"Fixture.dll", "Help", "Help\\En", "Help\\Qshot6Man.chm",
                                  "QshUnInst.exe", "Qshot6.exe", "readme-first.txt", "x64.dll"}));
    EXPECT_EQ(ReadFile(install + "\\readme-first.txt"), "readme.txt");
    EXPECT_FALSE(FileExists(scratch / "Group"));
}

// What the progress is told of a script run, on the placer's thread.
struct RecordedProgress : PlacementProgress {
    void Placing(const std::string& relativeName) override { names.push_back(relativeName); }
    void Placed(uint64_t bytes) override { placed += bytes; }
    std::vector<std::string> names;
    uint64_t placed = 0;
};

// The bar of the wizard's progress reaches its end when the total is what the
// script places: each file its lines match, a file placed twice twice, over
// files that are there as over none, and nothing for a folder that a pattern
// matches, a library the system provides or a file the package lacks.
TEST_F(InstallScriptTest, TheBytesTotalIsWhatTheProgressIsToldOfEachFilePlaced) {
    WriteFile(source + "\\Qshot6.exe", std::string(100, 'q'));
    ASSERT_TRUE(CreateDirectoryA((source + "\\help").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((source + "\\help\\old.htm").c_str(), nullptr));
    WriteFile(source + "\\help\\a.htm", std::string(1000, 'a'));
    WriteFile(source + "\\help\\b.htm", std::string(20, 'b'));
    WriteFile(source + "\\help\\c.txt", std::string(5, 'c'));
    WriteFile(source + "\\data.bin", std::string(300000, 'd'));  // more than one read
    WriteFile(source + "\\kernel32.dll", std::string(7, 'k'));
    const std::string script =
        "File Copy: Qshot6.exe\r\n"
        "Make Dir: help\r\n"
        "File Copy: help\\*.htm\r\n"
        "File Copy: data.bin\r\n"
        "File Copy: data.bin > copy.bin\r\n"
        "File Copy ind: kernel32.dll\r\n"
        "File Copy: missing.dll\r\n";
    WriteFile(source + "\\QshUnInst.log", script);
    const uint64_t total =
        BytesTheScriptPlaces(source + "\\QshUnInst.log", source, IsWow64(g_setup));
    EXPECT_EQ(total, 100u + 1000u + 20u + 2 * 300000u);

    for (const char* run : {"fresh", "over itself"}) {
        SCOPED_TRACE(run);
        RecordedProgress progress;
        FilePlacer placer(source, install, g_setup.failures);
        placer.ReportProgressTo(&progress);
        RunInstallScript(source + "\\QshUnInst.log", placer);
        EXPECT_EQ(progress.placed, total);
        std::sort(progress.names.begin() + 1, progress.names.begin() + 3);  // the search's order
        EXPECT_EQ(progress.names,
                  (std::vector<std::string>{"Qshot6.exe", "help\\a.htm", "help\\b.htm", "data.bin",
                                            "copy.bin"}));
    }
}

TEST_F(InstallScriptTest, AMissingScriptDoesNothing) {
    // Run would write the script first, so the placer is built by hand here.
    FilePlacer placer(source, install, g_setup.failures);
    RunInstallScript(source + "\\QshUnInst.log", placer);
    EXPECT_FALSE(FileExists(install));
}

// The probe has to answer without loading the library, because loading would execute code that
// merely lies next to the script.
TEST_F(InstallScriptTest, TheLibraryProbeRunsNothingFromTheSourceOrCurrentFolder) {
    const std::string library = source + "\\QsFixture.dll";
    ASSERT_TRUE(CopyFileA(BuildPath("fixtures/QsFixture.dll").c_str(), library.c_str(), FALSE));
    ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
    // The library sets this event in whatever process runs its code.
    UniqueHandle ran(
        CreateEventA(nullptr, TRUE, FALSE,
                     ("qs-fixture-library-ran-" + std::to_string(GetCurrentProcessId())).c_str()));
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    // With the source as current folder, a search by bare name could find the library there, which
    // is the case under test.
    ASSERT_TRUE(SetCurrentDirectoryA(source.c_str()));

    EXPECT_FALSE(SystemProvidesLibrary("QsFixture.dll"));
    Run("File Copy ind: QsFixture.dll\r\n");
    // Restored before the checks, so that later code does not run with a scratch folder as its
    // current folder.
    SetCurrentDirectoryA(previous);

    EXPECT_TRUE(FileExists(install + "\\QsFixture.dll")) << "the system lacks it: copied";
    // A timeout of zero only polls: WAIT_TIMEOUT means that the event is still unset.
    EXPECT_EQ(WaitForSingleObject(ran.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(ListFolder(source, true),
              (std::vector<std::string>{"QsFixture.dll", "QshUnInst.log"}));

    // Control: loading it does run its code.
    UniqueLibrary loaded(LoadLibraryA(library.c_str()));
    ASSERT_TRUE(loaded);
    // Without this the earlier timeout would prove little, since a mistyped event name would give
    // the same result.
    EXPECT_EQ(WaitForSingleObject(ran.Get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_F(InstallScriptTest, TheProbeFindsLibrariesOfTheSystemFolder) {
    for (const char* name : {"kernel32.dll", "version.dll", "KERNEL32.DLL"})
        EXPECT_TRUE(SystemProvidesLibrary(name)) << name;
    // An empty name and a wildcard could both match something in a plain file lookup, yet neither
    // names a library.
    for (const char* name : {"qs-no-such-library.dll", "", "*.dll"})
        EXPECT_FALSE(SystemProvidesLibrary(name)) << name;
}

TEST_F(InstallScriptTest, NamesOutsideTheFoldersAreRefused) {
    ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
    WriteFile(source + "\\a.txt", "from the package");
    WriteFile(scratch / "victim.txt", "precious");
    WriteFile(scratch / "outside.txt", "private");
    WriteFile(scratch / "outside.dll", "private");

    // Targets and sources are tried both with .. and as absolute paths, for plain, wildcard and
    // ind copies and for folders.
    Run("File Copy: a.txt > ..\\victim.txt\r\n"
        "File Copy: a.txt > " +
        scratch / "victim.txt" +
        "\r\n"
        "File Copy: ..\\outside.txt > stolen.txt\r\n"
        "File Copy: " +
        scratch / "outside.txt" +
        " > absolute.txt\r\n"
        "File Copy: ..\\*.txt\r\n"
        "File Copy ind: ..\\outside.dll\r\n"
        "Make Dir: ..\\escape\r\n"
        // Control: the same lines kept inside their folders are carried out.
        "File Copy: a.txt > sub\\..\\inside.txt\r\n"
        "Make Dir: Lang\\..\\Docs\r\n");

    EXPECT_EQ(ReadFile(scratch / "victim.txt"), "precious");
    // The .. parts are resolved before anything is made: sub\..\inside.txt becomes inside.txt, and
    // neither sub nor Lang appears.
    EXPECT_EQ(ListFolder(install, true), (std::vector<std::string>{"Docs", "inside.txt"}));
    // Listing the whole scratch folder would also reveal a stray escape folder beside the install
    // folder.
    EXPECT_EQ(
        ListFolder(scratch.Path(), true),
        (std::vector<std::string>{"Quillshot 6", "Quillshot 6\\Docs", "Quillshot 6\\inside.txt",
                                  "outside.dll", "outside.txt", "package", "package\\QshUnInst.log",
                                  "package\\a.txt", "victim.txt"}));
}

// On a Windows without the UTF-8 code page, a line whose name that code page
// cannot spell places nothing, and the installation is incomplete; a line of
// no kind that setup acts on is passed over as before.
TEST_F(InstallScriptTest, ALineTheCodePageCannotSpellMakesTheInstallationIncomplete) {
    if (GetACP() != 1252) GTEST_SKIP() << "written for code page 1252, not " << GetACP();
    WriteFile(source + "\\a.txt", "a");
    g_setup.failures = FailureRecord{};
    // The literal is split after \xBF because a hex escape takes in every hex digit that follows,
    // and the F of File is one.
    Run("File Copy: a.txt\r\n\xEF\xBB\xBF# \xD0\x94\r\n"
        "\xEF\xBB\xBF"
        "File Copy: \xD0\x94.txt\r\n");
    EXPECT_EQ(ListFolder(install), std::vector<std::string>{"a.txt"});
    // One failure for two unspellable lines: the # line does not count.
    EXPECT_EQ(g_setup.failures.Count(), 1);
    // The failure names the script, not the file that the line asked for.
    EXPECT_EQ(g_setup.failures.FirstPath(), source + "\\QshUnInst.log");
    EXPECT_EQ(g_setup.failures.FirstError(), static_cast<uint32_t>(ERROR_NO_UNICODE_TRANSLATION));
}

}  // namespace
}  // namespace qs::test
