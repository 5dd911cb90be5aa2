#include "install/win32/shortcuts.h"

#include <objbase.h>
#include <shlobj.h>

#include "base/win32/ansi_code_page.h"
#include "base/core/product_files.h"
#include "base/core/product_keys.h"
#include "base/core/string_ids.h"
#include "base/win32/com_scope.h"
#include "base/win32/registry.h"
#include "base/win32/setup_globals.h"
#include "log/core/log_lines.h"
#include "install/core/shortcut_rules.h"
#include "install/win32/file_placement.h"
#include "log/win32/log_file.h"
#include "ui/win32/message_box.h"
#include "ui/win32/string_table.h"

namespace qs {
namespace {

const char kAppDataFolder[] = "%APPDATA%";  // stored unexpanded; the shell expands it

bool g_comInitialised = false;

struct GroupShortcut {
    UINT nameId;
    const char* target;
    bool inAppData;
};
// In the order they are made and logged.
constexpr GroupShortcut kGroupShortcuts[] = {
    {IDS_PRODUCT_NAME, kProductExeName, true},
    {IDS_HELP_SHORTCUT, "Qshot6Man.chm", false},
    {IDS_README_SHORTCUT, "readme.txt", false},
    {IDS_UNINSTALL_SHORTCUT, kUninstallerName, false},
};

std::string LogPath() {
    return JoinPath(g_setup.installFolder, kUninstallLogName);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// One of the product's shortcuts. One that cannot be saved is noted in the
// setup context with the system's reason, and the others are still made.
void MakeShortcut(const std::string& target, const std::string& linkPath,
                  const std::optional<std::string>& workingDirectory) {
    const HRESULT result = CreateShellLink(target, linkPath, workingDirectory);
    if (FAILED(result)) {
        g_setup.failures.Note(linkPath, HRESULT_FACILITY(result) == FACILITY_WIN32
                                            ? HRESULT_CODE(result)
                                            : static_cast<DWORD>(result));
    }
}

// The product's own shortcut in a shell folder (desktop or startup). A folder
// that the registry does not name gets none: an empty name would put it at the
// root of the current drive.
void CreateProductShortcutIn(const std::string& folderValue) {
    HKEY root = g_setup.allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    std::string folder = ReadRegistryString(root, kShellFoldersKey, folderValue);
    if (folder.empty()) return;
    MakeShortcut(JoinPath(g_setup.installFolder, kProductExeName),
                 JoinPath(folder, LoadResString(IDS_PRODUCT_NAME) + ".lnk"), kAppDataFolder);
}

}  // namespace

HRESULT CreateShellLink(const std::string& target, const std::string& linkPath,
                        const std::optional<std::string>& workingDirectory) {
    if (!g_comInitialised) {
        (void)CoInitialize(nullptr);
        g_comInitialised = true;
    }
    std::string path = DropSurroundingQuotes(target);
    if (target.size() > kMaxShortcutTarget || linkPath.size() > kMaxShortcutPath)
        return E_INVALIDARG;
    wchar_t widePath[kMaxShortcutPath + 1] = {};
    if (MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath, kMaxShortcutPath + 1) == 0) {
        return E_INVALIDARG;
    }

    ComPtr<IShellLinkA> link;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkA, link.Out());
    if (FAILED(result)) return result;
    ComPtr<IPersistFile> file;
    result = link->QueryInterface(IID_IPersistFile, file.Out());
    if (FAILED(result)) return result;

    // Either failure is shown, and the shortcut is saved all the same.
    if (FAILED(link->SetPath(path.c_str()))) {
        (void)AfxMessageBox(IDS_SETPATH_FAILED, MB_OK);
    }
    if (FAILED(link->SetDescription(""))) {
        (void)AfxMessageBox(IDS_SETDESCRIPTION_FAILED, MB_OK);
    }
    if (workingDirectory) (void)link->SetWorkingDirectory(workingDirectory->c_str());

    result = file->Save(widePath, TRUE);
    // Only a shortcut that exists is recorded, so removal never deletes one
    // that setup did not make.
    if (SUCCEEDED(result)) {
        const std::string log = LogPath();
        if (!AppendLogLine(log, std::string(LinePrefix(LineKind::ShellLink)) + linkPath))
            g_setup.failures.Note(log, GetLastError());
    }
    return result;
}

void CreateProductShortcuts() {
    std::string programs;
    if (g_setup.allUsers) {
        programs = ReadRegistryString(HKEY_LOCAL_MACHINE, kShellFoldersKey, "Common Programs");
        if (programs.size() < kMinCommonProgramsLength) g_setup.allUsers = false;
    }
    if (!g_setup.allUsers)
        programs = ReadRegistryString(HKEY_CURRENT_USER, kShellFoldersKey, "Programs");

    g_setup.programGroup = NormalizeProgramGroup(g_setup.programGroup, AnsiLeadBytes());

    // Without a Programs folder there is no place for the group: no folder is
    // made at the root of a drive, and nothing is logged.
    if (!programs.empty()) {
        // An upgrade has just removed the previous group, and with it every parent
        // that it left empty: the Programs folder itself may be gone.
        if (!Exists(programs)) MakeFolderChain(programs);
        std::vector<std::string> folders =
            ProgramGroupFolders(programs, g_setup.programGroup, AnsiLeadBytes());
        for (const std::string& folder : folders) (void)CreateDirectoryA(folder.c_str(), nullptr);
        const std::string& group = folders.back();
        if (!AppendLogLine(LogPath(), std::string(LinePrefix(LineKind::MadeDir)) + group))
            g_setup.failures.Note(LogPath(), GetLastError());
        if (Exists(group)) {
            for (const GroupShortcut& shortcut : kGroupShortcuts) {
                std::optional<std::string> workingDirectory;
                if (shortcut.inAppData) workingDirectory = kAppDataFolder;
                MakeShortcut(JoinPath(g_setup.installFolder, shortcut.target),
                             JoinPath(group, LoadResString(shortcut.nameId) + ".lnk"),
                             workingDirectory);
            }
        }
    }

    if (g_setup.desktopIcon)
        CreateProductShortcutIn(g_setup.allUsers ? "Common Desktop" : "Desktop");
    if (g_setup.autoStart) CreateProductShortcutIn(g_setup.allUsers ? "Common Startup" : "Startup");
}

}  // namespace qs
