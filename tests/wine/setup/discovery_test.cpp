// The questions setup asks of the system before it installs, against a
// sandboxed registry and real executables.
#include "setup/win32/discovery.h"

#include <gtest/gtest.h>

#include "base/core/paths.h"
#include "base/win32/module_path.h"
#include "base/win32/file_version.h"
#include "support/registry_sandbox.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

const char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

TEST(FindInstalledFolder, ReadsPathThenAppPaths) {
    // A missing optional leaves the value unwritten, while "" writes an empty one. Both have to
    // lead on to App Paths, so both are covered.
    struct Case {
        const char* what;
        std::optional<std::string> path;
        std::optional<std::string> appPath;
        std::string expected;
    };
    // App Paths holds the whole path of the program, so its file name is cut off:
    // "C:\Tools\Qshot6.exe" gives "C:\Tools". The name is matched by case, hence nothing for the
    // capitals. The 260 letters need 261 bytes with their terminator, one more than MAX_PATH, and
    // such a Path counts as absent.
    const Case cases[] = {
        {"nothing registered", std::nullopt, std::nullopt, ""},
        {"Path", "C:\\Program Files\\Quillshot 6", "D:\\Other\\Qshot6.exe",
         "C:\\Program Files\\Quillshot 6"},
        {"Path with a backslash", "C:\\Q\\", std::nullopt, "C:\\Q"},
        {"empty Path, App Paths", "", "C:\\Tools\\Qshot6.exe", "C:\\Tools"},
        {"App Paths alone", std::nullopt, "C:\\Tools\\Qshot6.exe", "C:\\Tools"},
        {"App Paths in capitals", std::nullopt, "C:\\TOOLS\\QSHOT6.EXE", ""},
        {"Path too long to read", std::string(260, 'p'), "C:\\Tools\\Qshot6.exe", "C:\\Tools"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that a value written by one is not found by the next.
        RegistrySandbox sandbox;
        if (c.path) SetRegString(HKEY_LOCAL_MACHINE, kProductKey, "Path", *c.path);
        // The null name stands for the key's default value, where App Paths keeps the program.
        if (c.appPath) SetRegString(HKEY_LOCAL_MACHINE, kProductAppPathKey, nullptr, *c.appPath);
        EXPECT_EQ(FindInstalledFolder(), c.expected);
    }
}

TEST(GetDefaultProgramFilesFolder, ReadsTheSystemsFolderElseUsesTheWindowsDrive) {
    RegistrySandbox sandbox;
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    // Keeps everything up to and including the first backslash: "C:\Windows" has it at index 2, so
    // three characters remain, "C:\".
    std::string drive(windows, std::string(windows).find('\\') + 1);
    EXPECT_EQ(GetDefaultProgramFilesFolder(), drive + "Program Files");

    SetRegString(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir", "D:\\Programs (x86)\\");
    EXPECT_EQ(GetDefaultProgramFilesFolder(), "D:\\Programs (x86)");
    // An empty value counts as none and brings back the folder on the Windows drive.
    SetRegString(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir", "");
    EXPECT_EQ(GetDefaultProgramFilesFolder(), drive + "Program Files");
}

TEST(GetSourceFolder, IsTheRunningProgramsFolder) {
    std::string program = GetModulePath();
    // Adding the backslash here also checks that the folder comes without one.
    EXPECT_EQ(GetSourceFolder() + "\\setup_tests.exe", program);
}

TEST(ReadFileVersion, ReadsTheFixedFileVersionOfRealExecutables) {
    ScratchFolder scratch;
    WriteFile(scratch / "readme.txt", "no version here");
    struct Case {
        std::string path;
        ProductVersion expected;
    };
    // Whatever has no version to read, be it a text file, a missing file or an empty path, gives
    // the zero version and not an error.
    const Case cases[] = {
        {BuildPath("fixtures/Qshot6-6.30.2.0/Qshot6.exe"), {6, 30, 2, 0}},
        {BuildPath("fixtures/Qshot6-6.1.0.0/Qshot6.exe"), {6, 1, 0, 0}},
        {BuildPath("fixtures/Qshot6-6.0.9.0/Qshot6.exe"), {6, 0, 9, 0}},
        {BuildPath("fixtures/Qshot6-0.9.0.0/Qshot6.exe"), {0, 9, 0, 0}},
        {BuildPath("fixtures/helper.exe"), {}},  // an executable without version information
        {scratch / "readme.txt", {}},
        {scratch / "missing.exe", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ProductVersion version = ReadFileVersion(c.path);
        // Compared as text, so that a failure prints both versions legibly.
        EXPECT_EQ(FormatVersion(version), FormatVersion(c.expected));
    }
}

}  // namespace
}  // namespace qs::test
