// Shortcuts made through the shell's link object into shell folders that a
// registry sandbox points at scratch folders.
#include "install/win32/shortcuts.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include "base/win32/effects.h"
#include "base/win32/setup_globals.h"
#include "install/win32/file_placement.h"
#include "support/registry_sandbox.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

// The current user's folders are stored here as "Programs", "Desktop" and "Startup" in
// HKEY_CURRENT_USER. Those for all users have the same names with "Common " in front, in
// HKEY_LOCAL_MACHINE.
const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

struct LinkInfo {
    std::string target;
    std::string workingDirectory;
    std::string description;
    std::string arguments;
};

// Reads a saved shortcut back through the shell's own link object, so COM must be initialised on
// the calling thread. If the object cannot be made or the file cannot be loaded, all fields stay
// empty, and a comparison with a real target then fails.
LinkInfo ReadLink(const std::string& path) {
    LinkInfo info;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link)))) {
        return info;
    }
    IPersistFile* file = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    wchar_t wide[MAX_PATH];
    // IPersistFile takes wide paths only, while the tests keep theirs in the ANSI code page.
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(file->Load(wide, STGM_READ))) {
        char text[1024] = {};
        // SLGP_RAWPATH returns the target as it is stored, with any environment variables left
        // unexpanded.
        link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
        info.target = text;
        // The buffer is emptied before each further call, so a call that writes nothing yields an
        // empty field and not the text of the previous one.
        text[0] = '\0';
        link->GetWorkingDirectory(text, sizeof text);
        info.workingDirectory = text;
        text[0] = '\0';
        link->GetDescription(text, sizeof text);
        info.description = text;
        text[0] = '\0';
        link->GetArguments(text, sizeof text);
        info.arguments = text;
    }
    file->Release();
    link->Release();
    return info;
}

// The shell's link object as a damaged shell may give it: it refuses the
// target and the description, and saves whatever it holds. For its lifetime it
// is what this process gets for CLSID_ShellLink. One object serves as its own
// class factory; its references are not counted, since it outlives every use.
class BrokenShellLink : public IShellLinkA, public IPersistFile, public IClassFactory {
  public:
    // COM must already be initialised on this thread, which SetUp sees to. A failed registration
    // is only remembered, so a test has to ask Registered() before it relies on the object being
    // used.
    BrokenShellLink() {
        registered_ =
            SUCCEEDED(CoRegisterClassObject(CLSID_ShellLink, static_cast<IClassFactory*>(this),
                                            CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_));
    }
    ~BrokenShellLink() {
        // The registration must end before the object does, or COM would keep a pointer to a
        // destroyed factory and hand it to the next test that makes a shortcut.
        if (registered_) CoRevokeClassObject(cookie_);
    }
    bool Registered() const { return registered_; }
    const std::wstring& SavedTo() const { return savedTo_; }

    // Each of the three bases brings its own IUnknown, so the cast has to pick the one that
    // matches the interface asked for; a pointer to another base would lead calls into the wrong
    // table. IUnknown is answered through IShellLinkA every time, since COM compares that pointer
    // to identify an object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IShellLinkA)
            *object = static_cast<IShellLinkA*>(this);
        else if (iid == IID_IPersistFile)
            *object = static_cast<IPersistFile*>(this);
        else if (iid == IID_IClassFactory)
            *object = static_cast<IClassFactory*>(this);
        else
            return (*object = nullptr), E_NOINTERFACE;
        return S_OK;
    }
    // The fixed counts are never zero, so no caller is told that the object is gone, and Release
    // deletes nothing: the object is a local variable of the test.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // Every "new" link is this same object, whatever the number of requests, which is how the test
    // can see afterwards where the program saved.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID iid, void** object) override {
        return QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE SetPath(LPCSTR) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetDescription(LPCSTR) override { return E_FAIL; }
    // Succeeds, unlike its two neighbours, so that only the target and the description give rise
    // to messages.
    HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCSTR) override { return S_OK; }
    // Only remembers the path. No file appears on disk, so a test with this object can check
    // SavedTo() and the log, but not the shortcut itself.
    HRESULT STDMETHODCALLTYPE Save(LPCOLESTR path, BOOL) override {
        savedTo_ = path;
        return S_OK;
    }

    // Not asked for by the program.
    HRESULT STDMETHODCALLTYPE GetPath(LPSTR, int, WIN32_FIND_DATAA*, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDList(PIDLIST_ABSOLUTE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetIDList(PCIDLIST_ABSOLUTE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDescription(LPSTR, int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPSTR, int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetArguments(LPSTR, int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetArguments(LPCSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHotkey(WORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetHotkey(WORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetShowCmd(int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetShowCmd(int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIconLocation(LPSTR, int, int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetIconLocation(LPCSTR, int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRelativePath(LPCSTR, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Resolve(HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

  private:
    bool registered_ = false;
    // Meaningful only while registered_ is true.
    DWORD cookie_ = 0;
    std::wstring savedTo_;
};

// Splits at line feeds and drops carriage returns, so the result does not depend on which line end
// was written. An empty line is kept as an empty string. Text after the last line feed is left
// out: "a\r\nb" gives just "a", so a line without its end shows up as missing.
std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::string content = ReadFile(path), line;
    for (char c : content) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    return lines;
}

class ShortcutsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Needed before anything on this thread creates a link object, be it the code under test
        // or ReadLink, and before BrokenShellLink registers itself.
        CoInitialize(nullptr);
        for (const char* name : {"install", "user", "common", "package"}) {
            CreateDirectoryA((scratch / name).c_str(), nullptr);
        }
        // Each folder is both made and entered in the registry. The folders for all users are left
        // out here, so a test that wants them calls AddCommonFolders.
        for (const char* name : {"Programs", "Desktop", "Startup"}) {
            std::string folder = scratch / (std::string("user\\") + name);
            CreateDirectoryA(folder.c_str(), nullptr);
            SetRegString(HKEY_CURRENT_USER, kShellFolders, name, folder);
        }
        // Assigning to the global keeps its address, so the writer below, built before SetUp runs,
        // still reports into the same g_setup.failures that the tests read.
        g_setup = SetupContext{};
        g_setup.installFolder = scratch / "install";
        g_setup.programGroup = "Quillshot 6";
        answered.clear();
    }

    // Messages are collected instead of failing the test, since one test expects them. The lambda
    // may use answered, declared further down, because it runs only when a message is shown, long
    // after the fixture is built.
    const EffectsForTesting effects{{.messageBox = [this](const MessageBoxRequest& r) {
        answered.push_back(r.text);
        return IDOK;
    }}};

    void AddCommonFolders() {
        for (const char* name : {"Programs", "Desktop", "Startup"}) {
            std::string folder = scratch / (std::string("common\\") + name);
            CreateDirectoryA(folder.c_str(), nullptr);
            SetRegString(HKEY_LOCAL_MACHINE, kShellFolders, (std::string("Common ") + name).c_str(),
                         folder);
        }
    }
    std::string Log() const { return g_setup.installFolder + "\\QshUnInst.log"; }
    // What the log keeps of setup's own lines once the installation is done
    // (the package's script here is empty).
    std::vector<std::string> Kept() {
        // Finish reads the script from the package folder, so the file has to be there even though
        // it is empty.
        WriteFile(scratch / "package\\QshUnInst.log", "");
        FilePlacer placer(scratch / "package", g_setup.installFolder, g_setup.failures);
        EXPECT_TRUE(log.Finish(placer));
        std::vector<std::string> lines = LogLines(Log());
        // With an empty script the finished log opens with the separating empty line. It is taken
        // off, so callers compare only the lines about shortcuts and folders.
        EXPECT_EQ(lines.front(), "") << "the script, then an empty line";
        lines.erase(lines.begin());
        return lines;
    }
    std::string User(const std::string& rest) const { return scratch / ("user\\" + rest); }

    ScratchFolder scratch;
    RegistrySandbox sandbox;
    std::vector<std::string> answered;
    // Declared after scratch because its paths are built from it. They are spelled out and not
    // taken from g_setup, which SetUp fills only after the members are initialised. The folder
    // must stay the same as g_setup.installFolder, from which Log() builds its path.
    UninstallLogWriter log{scratch / "install", scratch / "package\\QshUnInst.log",
                           g_setup.failures};
};

TEST_F(ShortcutsTest, MakesTheGroupAndDesktopShortcutsAndLogsThemInOrder) {
    CreateProductShortcuts(log);

    std::string group = User("Programs\\Quillshot 6");
    std::string install = g_setup.installFolder;
    // Finish has not been called here, so the log holds just setup's own lines, without a script
    // or an empty line ahead of them.
    EXPECT_EQ(LogLines(Log()), (std::vector<std::string>{
                                   "Made Dir: " + group,
                                   "Shell Link: " + group + "\\Quillshot 6.lnk",
                                   "Shell Link: " + group + "\\Quillshot 6 Help.lnk",
                                   "Shell Link: " + group + "\\Read about Quillshot 6.lnk",
                                   "Shell Link: " + group + "\\Uninstall Quillshot 6.lnk",
                                   "Shell Link: " + User("Desktop\\Quillshot 6.lnk"),
                               }));
    struct Expected {
        std::string link, target, workingDirectory;
    };
    // The install folder is empty in this test: a shortcut is made whether or not its target
    // exists. The working directory is stored unexpanded, and only the links to the program itself
    // have one.
    const Expected expected[] = {
        {group + "\\Quillshot 6.lnk", install + "\\Qshot6.exe", "%APPDATA%"},
        {group + "\\Quillshot 6 Help.lnk", install + "\\Qshot6Man.chm", ""},
        {group + "\\Read about Quillshot 6.lnk", install + "\\readme.txt", ""},
        {group + "\\Uninstall Quillshot 6.lnk", install + "\\QshUnInst.exe", ""},
        {User("Desktop\\Quillshot 6.lnk"), install + "\\Qshot6.exe", "%APPDATA%"},
    };
    for (const Expected& e : expected) {
        LinkInfo info = ReadLink(e.link);
        EXPECT_EQ(info.target, e.target) << e.link;
        EXPECT_EQ(info.workingDirectory, e.workingDirectory) << e.link;
        EXPECT_EQ(info.description, "") << e.link;
        EXPECT_EQ(info.arguments, "") << e.link;
    }
    EXPECT_FALSE(FileExists(User("Startup\\Quillshot 6.lnk")));
    EXPECT_TRUE(answered.empty());
}

TEST_F(ShortcutsTest, WithoutDesktopAndStartupOnlyTheFourGroupShortcutsAreMade) {
    g_setup.desktopIcon = false;
    g_setup.autoStart = false;
    CreateProductShortcuts(log);
    const std::string group = User("Programs\\Quillshot 6");
    EXPECT_EQ(LogLines(Log()), (std::vector<std::string>{
                                   "Made Dir: " + group,
                                   "Shell Link: " + group + "\\Quillshot 6.lnk",
                                   "Shell Link: " + group + "\\Quillshot 6 Help.lnk",
                                   "Shell Link: " + group + "\\Read about Quillshot 6.lnk",
                                   "Shell Link: " + group + "\\Uninstall Quillshot 6.lnk",
                               }));
    // The log alone would not reveal a shortcut that was made without being listed, so the
    // folder's entries are counted as well.
    EXPECT_EQ(ListFolder(User("Programs\\Quillshot 6")).size(), 4u);
    EXPECT_TRUE(ListFolder(User("Desktop")).empty());
    EXPECT_TRUE(ListFolder(User("Startup")).empty());
}

TEST_F(ShortcutsTest, NestedGroupWithSlashesIsNormalisedAndMadeLevelByLevel) {
    g_setup.programGroup = "/Tools/Quillshot 6/";
    g_setup.desktopIcon = false;
    g_setup.autoStart = true;
    CreateProductShortcuts(log);
    // The cleaned name is written back to g_setup: the outer slashes are dropped and the inner one
    // becomes a backslash.
    EXPECT_EQ(g_setup.programGroup, "Tools\\Quillshot 6");
    EXPECT_TRUE(FileExists(User("Programs\\Tools\\Quillshot 6\\Quillshot 6.lnk")));
    EXPECT_TRUE(FileExists(User("Startup\\Quillshot 6.lnk")));
    EXPECT_FALSE(FileExists(User("Desktop\\Quillshot 6.lnk")));
    // Though two levels are made, the first line names the innermost folder, not Tools by itself.
    EXPECT_EQ(LogLines(Log()).front(), "Made Dir: " + User("Programs\\Tools\\Quillshot 6"));
}

TEST_F(ShortcutsTest, AnEmptyGroupPutsTheShortcutsIntoPrograms) {
    g_setup.programGroup = "";
    g_setup.desktopIcon = false;
    CreateProductShortcuts(log);
    // The trailing backslash comes from joining the Programs folder and an empty group name.
    EXPECT_EQ(LogLines(Log()).front(), "Made Dir: " + User("Programs\\"));
    EXPECT_TRUE(FileExists(User("Programs\\Uninstall Quillshot 6.lnk")));
}

TEST_F(ShortcutsTest, AllUsersUsesTheCommonFolders) {
    AddCommonFolders();
    g_setup.allUsers = true;
    g_setup.autoStart = true;
    CreateProductShortcuts(log);
    EXPECT_TRUE(g_setup.allUsers);
    EXPECT_TRUE(FileExists(scratch / "common\\Programs\\Quillshot 6\\Quillshot 6.lnk"));
    EXPECT_TRUE(FileExists(scratch / "common\\Desktop\\Quillshot 6.lnk"));
    EXPECT_TRUE(FileExists(scratch / "common\\Startup\\Quillshot 6.lnk"));
    EXPECT_FALSE(FileExists(User("Programs\\Quillshot 6")));
}

TEST_F(ShortcutsTest, AllUsersWithoutCommonProgramsFallsBackToTheCurrentUser) {
    for (const char* missing : {"", "C:\\"}) {  // missing, or shorter than 4 characters
        if (*missing) SetRegString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs", missing);
        // Set again on each pass, because the fallback of the pass before has cleared it.
        g_setup.allUsers = true;
        CreateProductShortcuts(log);
        EXPECT_FALSE(g_setup.allUsers) << missing;
        EXPECT_TRUE(FileExists(User("Programs\\Quillshot 6\\Quillshot 6.lnk"))) << missing;
        EXPECT_TRUE(FileExists(User("Desktop\\Quillshot 6.lnk"))) << missing;
    }
}

TEST_F(ShortcutsTest, NoShellFolderMeansNoShortcutThereAndNothingAtADriveRoot) {
    // An empty folder joined with "\Quillshot 6" would give a path at the root of the current
    // drive. The last two checks look for exactly that.
    SetRegString(HKEY_CURRENT_USER, kShellFolders, "Programs", "");
    SetRegString(HKEY_CURRENT_USER, kShellFolders, "Desktop", "");
    CreateProductShortcuts(log);
    EXPECT_FALSE(FileExists(Log())) << "nothing made, nothing logged";
    EXPECT_FALSE(FileExists("\\Quillshot 6"));
    EXPECT_FALSE(FileExists("\\Quillshot 6.lnk"));
}

TEST_F(ShortcutsTest, AGroupFolderThatCannotBeMadeIsLoggedButGetsNoShortcuts) {
    // A file stands where the group's folder would go.
    WriteFile(User("Programs\\Quillshot 6"), "");
    // Leaves the group's own line as the only one expected.
    g_setup.desktopIcon = false;
    CreateProductShortcuts(log);
    // A folder's line survives Finish even though the folder could not be made, whereas a Shell
    // Link: line is kept only if its shortcut was saved.
    EXPECT_EQ(Kept(), std::vector<std::string>{"Made Dir: " + User("Programs\\Quillshot 6")});
}

TEST_F(ShortcutsTest, CreateShellLinkDropsQuotesAndRefusesWhatDoesNotFit) {
    std::string link = scratch / "q.lnk";
    EXPECT_EQ(CreateShellLink("\"C:\\Program Files\\Q\\Qshot6.exe\"", link, {}, log), S_OK);
    EXPECT_EQ(ReadLink(link).target, "C:\\Program Files\\Q\\Qshot6.exe");

    // "C:\" is 3 characters, and 509 more make 512. The path below is too long by another measure:
    // its 300 letters alone exceed MAX_PATH, which is 260.
    std::string longTarget = "C:\\" + std::string(509, 'a');  // 512 characters
    EXPECT_EQ(CreateShellLink(longTarget, scratch / "long-target.lnk", {}, log), E_INVALIDARG);
    std::string longPath = scratch / (std::string(300, 'b') + ".lnk");
    EXPECT_EQ(CreateShellLink("C:\\a.exe", longPath, {}, log), E_INVALIDARG);
    EXPECT_FALSE(FileExists(scratch / "long-target.lnk"));
    // Both refusals come before anything is logged, so only the first link has a line.
    EXPECT_EQ(LogLines(Log()), std::vector<std::string>{"Shell Link: " + link});
}

// Each refusal is shown to the user, and the shortcut is saved and logged all
// the same.
TEST_F(ShortcutsTest, ALinkObjectThatRefusesTheTargetOrDescriptionIsReported) {
    BrokenShellLink broken;
    ASSERT_TRUE(broken.Registered());
    const std::string link = scratch / "a.lnk";
    EXPECT_EQ(CreateShellLink("C:\\a.exe", link, {}, log), S_OK);
    // The order shows that the refused target does not end the work: the description is still
    // tried after it.
    EXPECT_EQ(answered, (std::vector<std::string>{"SetPath failed!", "SetDescription failed!"}));
    // The path is widened character by character, which matches a proper conversion as long as it
    // is plain ASCII.
    EXPECT_EQ(broken.SavedTo(), std::wstring(link.begin(), link.end()));
    EXPECT_EQ(LogLines(Log()), std::vector<std::string>{"Shell Link: " + link});
}

// A shortcut is named in the log before it is saved, so that a removal after
// an installation killed right after the save finds it; the log keeps only
// those that were saved.
TEST_F(ShortcutsTest, AShortcutIsLoggedBeforeItIsSavedAndKeptOnlyWhenSaved) {
    // The parent folder does not exist, so the save fails, but only after the line has been
    // written.
    const std::string link = scratch / "missing folder\\a.lnk";
    EXPECT_TRUE(FAILED(CreateShellLink("C:\\a.exe", link, {}, log)));
    EXPECT_EQ(LogLines(Log()), std::vector<std::string>{"Shell Link: " + link});
    // Finish is what drops the line: the check before it still found the line in the log.
    EXPECT_EQ(Kept(), std::vector<std::string>{});
}

TEST_F(ShortcutsTest, AShortcutThatCannotBeLoggedFirstIsNotSaved) {
    // A folder stands in the log's place: no line can be added to it.
    CreateDirectoryA(Log().c_str(), nullptr);
    const std::string link = scratch / "a.lnk";
    EXPECT_TRUE(FAILED(CreateShellLink("C:\\a.exe", link, {}, log)));
    EXPECT_FALSE(FileExists(link));
    // The failure is recorded under the log's path, not the shortcut's, since the log is what
    // could not be written.
    EXPECT_EQ(g_setup.failures.FirstPath(), Log());
}

}  // namespace
}  // namespace qs::test
