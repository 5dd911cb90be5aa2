// The uninstaller's hand-over to its copy in the temporary folder, run as the
// real program: the copy, its command line, and what the copy then does.
#include <aclapi.h>
#include <sddl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/shared_list.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

const char kConfirmUninstall[] =
    "This will completely uninstall Quillshot 6.\nDo you want to continue?";
const char kUninstalled[] = "Quillshot 6 has been completely uninstalled from this computer.";

// The SIDs that the folder's DACL lets in, as text; "no DACL" when it has none,
// which lets everyone in.
std::vector<std::string> AllowedSids(const std::string& folder) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return {"unreadable"};
    }
    std::vector<std::string> sids;
    if (dacl == nullptr) sids.push_back("no DACL");
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            sids.push_back("ace type " + std::to_string(header->AceType));
            continue;
        }
        auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        char* text = nullptr;
        if (ConvertSidToStringSidA(&ace->SidStart, &text)) {
            sids.push_back(text);
            LocalFree(text);
        }
    }
    LocalFree(descriptor);
    return sids;
}

// The command line without the hand-over's handles at its end, which differ
// from run to run; empty when they are not there.
std::string WithoutHandOver(const std::string& commandLine) {
    const size_t at = commandLine.rfind(" -handover ");
    return at == std::string::npos ? std::string() : commandLine.substr(0, at);
}

// The command line that the copy tells in the diagnostic log it writes on in,
// after the uninstaller's; empty when it tells none.
std::string CopysCommandLine(const std::string& log) {
    std::istringstream lines(ReadFile(log));
    bool copys = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "Quillshot Setup, the uninstaller's temporary copy: diagnostic log")
            copys = true;
        if (copys && line.rfind("Command line: ", 0) == 0) return line.substr(14);
    }
    return {};
}

// This process's user, SYSTEM and the Administrators.
std::vector<std::string> UserSystemAndAdministrators() {
    std::vector<std::string> sids = {"S-1-5-18", "S-1-5-32-544"};
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        UniqueHandle owner(token);
        BYTE buffer[256];
        DWORD size = sizeof buffer;
        char* text = nullptr;
        if (GetTokenInformation(token, TokenUser, buffer, size, &size) &&
            ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
            sids.push_back(text);
            LocalFree(text);
        }
    }
    return sids;
}

// The SIDs of the list that are not in the other list.
std::vector<std::string> Others(const std::vector<std::string>& sids,
                                const std::vector<std::string>& allowed) {
    std::vector<std::string> others;
    for (const std::string& sid : sids) {
        if (std::find(allowed.begin(), allowed.end(), sid) == allowed.end()) others.push_back(sid);
    }
    return others;
}

class RemovalCopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(SharedListExists());
        ASSERT_TRUE(CreateDirectoryA(installFolder.c_str(), nullptr));
        ASSERT_TRUE(CopyFileA(BuildPath("setup.exe").c_str(), uninstaller.c_str(), FALSE));
    }

    // The uninstaller, started with the temporary folder given.
    ChildProcess StartUninstaller(const std::string& tempFolder, std::vector<std::string> args) {
        EXPECT_TRUE(CreateDirectoryA(tempFolder.c_str(), nullptr));
        ScopedEnvironment temp("TMP", tempFolder);
        return ChildProcess::Start(uninstaller, args, installFolder);
    }

    // The names of the files, or of the folders, right inside a folder.
    static std::vector<std::string> EntriesOf(const std::string& folder, bool folders) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA entry;
        UniqueFind search(FindFirstFileA((folder + "\\*").c_str(), &entry));
        if (search) {
            do {
                std::string name = entry.cFileName;
                if (name == "." || name == "..") continue;
                if (((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folders)
                    names.push_back(name);
            } while (FindNextFileA(search.Get(), &entry));
        }
        return names;
    }

    // The copy: the one file in the one folder that the uninstaller made in the
    // temporary folder, which holds nothing else.
    static std::string CopyIn(const std::string& temp) {
        EXPECT_TRUE(EntriesOf(temp, false).empty())
            << "nothing lies in the temporary folder itself";
        std::vector<std::string> folders = EntriesOf(temp, true);
        EXPECT_EQ(folders.size(), 1u);
        if (folders.size() != 1) return {};
        EXPECT_EQ(folders[0].substr(0, 3), "uni");
        const std::string folder = temp + "\\" + folders[0];
        std::vector<std::string> files = EntriesOf(folder, false);
        EXPECT_EQ(files.size(), 1u);
        if (files.size() != 1) return {};
        EXPECT_EQ(files[0].substr(0, 3), "uni");
        return folder + "\\" + files[0];
    }

    ScratchFolder scratch;
    const std::string installFolder = scratch / "Quillshot 6";
    const std::string uninstaller = installFolder + "\\QshUnInst.exe";
};

TEST_F(RemovalCopyTest, TheSilentCopyGetsTheQuotedUninstallerAndTheSilentSwitch) {
    const std::string temp = scratch / "Temp";
    const std::string log = scratch / "removal.log";
    ChildProcess running = StartUninstaller(temp, {"-s", "-log", log});
    ChildProcess copy = WaitForChildOf(running, "uni");
    ASSERT_TRUE(copy.Started());
    EXPECT_EQ(running.Wait(), 0u);

    // The copy tells its own command line; the log goes down as a handle,
    // never by its name.
    const std::string copyPath = CopyIn(temp);
    const std::string commandLine = CopysCommandLine(log);
    EXPECT_EQ(WithoutHandOver(commandLine), copyPath + " -delself \"" + uninstaller + "\" -s");
    EXPECT_EQ(commandLine.find(log), std::string::npos) << commandLine;
    EXPECT_EQ(ReadFile(copyPath), ReadFile(BuildPath("setup.exe")));

    EXPECT_EQ(copy.Wait(), 0u);
    EXPECT_FALSE(FileExists(uninstaller));
    EXPECT_TRUE(FileExists(copyPath)) << "its own file goes at the next restart";
}

// The temporary folder may be one that others can write to; the copy's folder is
// made fresh by the uninstaller, and only this user, SYSTEM and the
// Administrators are let in (an elevated uninstaller, as every program under
// Wine is, lets in only SYSTEM and the Administrators, at high integrity). Wine
// keeps a folder's rights as Unix permissions and drops the label, so it reads
// back fewer entries than Windows does, never more, and the owner's as the
// user's; tests/host/private_folder_rules_test.cpp holds the rule.
TEST_F(RemovalCopyTest, TheCopyRunsFromAFolderThatOnlyTheUserSystemAndAdministratorsCanWrite) {
    const std::string temp = scratch / "Temp";
    ChildProcess running = StartUninstaller(temp, {"-s"});
    ChildProcess copy = WaitForChildOf(running, "uni");
    ASSERT_TRUE(copy.Started());
    EXPECT_EQ(running.Wait(), 0u);
    const std::string copyPath = CopyIn(temp);
    const std::string folder = copyPath.substr(0, copyPath.rfind('\\'));
    const std::vector<std::string> sids = AllowedSids(folder);
    EXPECT_FALSE(sids.empty());
    EXPECT_EQ(Others(sids, UserSystemAndAdministrators()), std::vector<std::string>{});
    EXPECT_EQ(copy.Wait(), 0u);
    // The control: a folder made the ordinary way lets others in too.
    const std::string plain = temp + "\\plain";
    ASSERT_TRUE(CreateDirectoryA(plain.c_str(), nullptr));
    EXPECT_NE(Others(AllowedSids(plain), UserSystemAndAdministrators()),
              std::vector<std::string>{});
}

TEST_F(RemovalCopyTest, ATemporaryFolderWithABlankIsQuotedAndTheCopyReports) {
    const std::string temp = scratch / "Temp dir";
    const std::string log = scratch / "removal.log";
    ChildProcess running = StartUninstaller(temp, {"-log", log});
    std::optional<ShownMessageBox> question = WaitForMessageBox(running);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text, kConfirmUninstall);
    Answer(*question, IDYES);

    ChildProcess copy = WaitForChildOf(running, "uni");
    ASSERT_TRUE(copy.Started());
    // The copy says so once it has reported, and the uninstaller has its status.
    std::optional<ShownMessageBox> done = WaitForMessageBox(copy);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text, kUninstalled);
    EXPECT_EQ(running.Wait(), 0u);
    EXPECT_EQ(WithoutHandOver(CopysCommandLine(log)),
              "\"" + CopyIn(temp) + "\" -delself \"" + uninstaller + "\"");
    EXPECT_FALSE(FileExists(uninstaller)) << "deleted before the closing message";
    Answer(*done, IDOK);
    EXPECT_EQ(copy.Wait(), 0u);
}

TEST_F(RemovalCopyTest, WithoutATemporaryFolderTheUninstallerEndsWithNothingRemoved) {
    // No folder can be made in a folder that does not exist.
    ScopedEnvironment temp("TMP", scratch / "missing");
    ChildProcess running = ChildProcess::Start(uninstaller, {"-s"}, installFolder);
    EXPECT_EQ(running.Wait(), 1603u) << "nothing removed is no success";
    // Once nothing of the test runs any more, the uninstaller is the one
    // process it ever had: no copy was started.
    EXPECT_TRUE(WaitUntilTheTestsProcessesHaveEnded());
    EXPECT_EQ(ProcessesOfTheTest(), 1u);
    EXPECT_TRUE(FileExists(uninstaller));
}

// The copy writes its log only through a handle that is a file on a disk, as
// it reports only on a pipe: a number on a command line may name any handle.
TEST_F(RemovalCopyTest, ALogHandleThatIsNoFileEndsTheCopyWith1622AndGetsNothing) {
    const std::string copyProgram = scratch / "uni1.tmp";
    ASSERT_TRUE(CopyFileA(BuildPath("setup.exe").c_str(), copyProgram.c_str(), FALSE));
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE statusRead = nullptr, statusWrite = nullptr, logRead = nullptr, logWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&statusRead, &statusWrite, &inherited, 0));
    ASSERT_TRUE(CreatePipe(&logRead, &logWrite, &inherited, 0));
    UniqueHandle statusReader(statusRead), statusWriter(statusWrite);
    UniqueHandle logReader(logRead), logWriter(logWrite);
    SetHandleInformation(statusRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(logRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE self = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                                &self, SYNCHRONIZE, TRUE, 0));
    UniqueHandle ownProcess(self);
    auto hex = [](HANDLE handle) {
        char text[32];
        std::snprintf(text, sizeof text, "%llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
        return std::string(text);
    };
    std::string commandLine = copyProgram + " -delself \"" + uninstaller + "\" -s -handover " +
                              hex(self) + " " + hex(statusWrite) + " " + hex(logWrite);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created = {};
    ASSERT_TRUE(CreateProcessA(copyProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                               nullptr, nullptr, &startup, &created));
    CloseHandle(created.hThread);
    UniqueHandle copy(created.hProcess);
    statusWriter.Reset();
    logWriter.Reset();

    DWORD status = 0, read = 0;
    ASSERT_TRUE(::ReadFile(statusReader.Get(), &status, sizeof status, &read, nullptr));
    EXPECT_EQ(status, 1622u);
    const auto patience = static_cast<DWORD>(std::chrono::milliseconds(kPatience).count());
    ASSERT_EQ(WaitForSingleObject(copy.Get(), patience), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeProcess(copy.Get(), &exitCode);
    EXPECT_EQ(exitCode, 1622u);
    char byte = 0;
    EXPECT_FALSE(::ReadFile(logReader.Get(), &byte, 1, &read, nullptr) && read != 0)
        << "nothing is written to a handle that is no file";
    EXPECT_TRUE(FileExists(uninstaller)) << "and nothing is removed";
}

}  // namespace
}  // namespace qs::test
