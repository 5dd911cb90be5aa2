#include "install/win32/shortcuts.h"

#include <objbase.h>
#include <shlobj.h>

#include "base/core/product_files.h"
#include "base/core/product_keys.h"
#include "base/core/string_ids.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/com.h"
#include "base/win32/file_attributes.h"
#include "base/win32/file_entry.h"
#include "base/win32/registry.h"
#include "base/win32/setup_globals.h"
#include "diagnostics/win32/diagnostic_log.h"
#include "install/core/installation_report.h"
#include "install/core/shortcut_rules.h"
#include "install/win32/file_placement.h"
#include "ui/win32/message_box.h"
#include "ui/win32/string_table.h"

namespace qs {
namespace {

const char kAppDataFolder[] = "%APPDATA%";  // stored unexpanded; the shell expands it

// One of the product's shortcuts. One that cannot be saved is noted in the
// setup context with the system's reason, and the others are still made.
void MakeShortcut(const std::string& target, const std::string& linkPath,
                  const std::optional<std::string>& workingDirectory, UninstallLogWriter& log) {
    const HRESULT result = CreateShellLink(target, linkPath, workingDirectory, log);
    const DWORD error = HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result)
                                                                   : static_cast<DWORD>(result);
    if (FAILED(result)) g_setup.failures.Note(linkPath, error);
    DiagnosticLog& diagnostics = TheDiagnosticLog();
    if (diagnostics.IsOpen()) {
        diagnostics.Write(ShortcutLine(linkPath, target, SUCCEEDED(result),
                                       FAILED(result) ? SystemErrorText(error) : "", error));
    }
}

// A part of a shortcut that could not be set: shown to the user, who can see
// that the shortcut will not work; in a quiet run, where nobody sees a box, it
// is a failure of the installation instead, in its status and its log.
void ReportShortcutPart(UINT message, const std::string& linkPath, HRESULT result) {
    if (!g_setup.quiet) {
        (void)AfxMessageBox(message, MB_OK);
        return;
    }
    g_setup.failures.Note(linkPath, static_cast<DWORD>(result));
    TheDiagnosticLog().Write("Shortcut " + linkPath + ": " + LoadResString(message));
}

// The product's own shortcut in a shell folder (desktop or startup). A folder
// that the registry does not name gets none: an empty name would put it at the
// root of the current drive.
void CreateProductShortcutIn(const char* ShellFolderNames::*shellFolder, UninstallLogWriter& log) {
    const std::string folder = ReadShellFolder(g_setup.allUsers, shellFolder);
    if (folder.empty()) return;
    MakeShortcut(JoinPath(g_setup.installFolder, kProductExeName),
                 JoinPath(folder, LoadResString(IDS_PRODUCT_NAME) + ".lnk"), kAppDataFolder, log);
}

}  // namespace

HRESULT CreateShellLink(const std::string& target, const std::string& linkPath,
                        const std::optional<std::string>& workingDirectory,
                        UninstallLogWriter& log) {
    (void)StartCom();
    std::string path = DropSurroundingQuotes(target);
    if (target.size() > kMaxShortcutTarget ||
        PathLength(linkPath, AnsiLeadBytes()) > kMaxShortcutPath)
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

    // Either failure is reported, and the shortcut is saved all the same.
    result = link->SetPath(path.c_str());
    if (FAILED(result)) ReportShortcutPart(IDS_SETPATH_FAILED, linkPath, result);
    result = link->SetDescription("");
    if (FAILED(result)) ReportShortcutPart(IDS_SETDESCRIPTION_FAILED, linkPath, result);
    if (workingDirectory) (void)link->SetWorkingDirectory(workingDirectory->c_str());

    // Not saved through a link that someone has put in the shortcut's place (a
    // user's own Desktop or Programs folder): the file behind it is not ours.
    if (IsLinkInFilesPlace(linkPath)) return HRESULT_FROM_WIN32(ERROR_CANT_ACCESS_FILE);
    // Named in the log before it is saved, so that a removal after an
    // installation killed right after the save finds it; one that is not in
    // the log is not saved. The log keeps only a shortcut that exists, so
    // removal never deletes one that setup did not make.
    if (!log.AddShortcut(linkPath)) {
        const DWORD error = GetLastError();
        return HRESULT_FROM_WIN32(error != 0 ? error : ERROR_WRITE_FAULT);
    }
    result = file->Save(widePath, TRUE);
    if (SUCCEEDED(result)) log.ShortcutSaved(linkPath);
    return result;
}

void CreateProductShortcuts(UninstallLogWriter& log) {
    std::string programs;
    if (g_setup.allUsers) {
        programs = ReadShellFolder(true, &ShellFolderNames::programs);
        if (programs.size() < kMinCommonProgramsLength) g_setup.allUsers = false;
    }
    if (!g_setup.allUsers) programs = ReadShellFolder(false, &ShellFolderNames::programs);

    g_setup.programGroup = NormalizeProgramGroup(g_setup.programGroup, AnsiLeadBytes());

    // Without a Programs folder there is no place for the group: no folder is
    // made at the root of a drive, and nothing is logged.
    if (!programs.empty()) {
        std::vector<std::string> folders =
            ProgramGroupFolders(programs, g_setup.programGroup, AnsiLeadBytes());
        const std::string& group = folders.back();
        // Named in the log before it is made, or not made.
        const bool logged = log.AddProgramGroup(group);
        if (logged) {
            // An upgrade has just removed the previous group, and with it every
            // parent that it left empty: the Programs folder itself may be gone.
            if (!PathExists(programs)) MakeFolderChain(programs);
            for (const std::string& folder : folders)
                (void)CreateDirectoryA(folder.c_str(), nullptr);
        }
        if (logged && PathExists(group)) {
            for (const GroupShortcut& shortcut : kGroupShortcuts) {
                std::optional<std::string> workingDirectory;
                if (shortcut.inAppData) workingDirectory = kAppDataFolder;
                MakeShortcut(JoinPath(g_setup.installFolder, shortcut.target),
                             JoinPath(group, LoadResString(shortcut.nameId) + ".lnk"),
                             workingDirectory, log);
            }
        }
    }

    if (g_setup.desktopIcon) CreateProductShortcutIn(&ShellFolderNames::desktop, log);
    if (g_setup.autoStart) CreateProductShortcutIn(&ShellFolderNames::startup, log);
}

}  // namespace qs
