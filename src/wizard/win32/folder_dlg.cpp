#include "wizard/win32/folder_dlg.h"

#include "base/win32/ansi_code_page.h"
#include "base/win32/code_pages.h"
#include "base/core/product_files.h"
#include "base/core/string_ids.h"
#include "base/win32/com.h"
#include "base/win32/effects.h"
#include "base/win32/file_attributes.h"
#include "base/win32/handles.h"
#include "base/win32/setup_globals.h"
#include "ui/win32/message_box.h"
#include "ui/win32/string_table.h"
#include "wizard/core/wizard_ids.h"
#include "wizard/core/wizard_rules.h"

namespace qs {
namespace {

// BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE | BIF_NEWDIALOGSTYLE.
constexpr UINT kBrowseFlags = 0x71;

// The browser is a dialog of the shell's own: tests stand in for it.
PIDLIST_ABSOLUTE RunFolderBrowser(BROWSEINFOA* request) {
    if (const auto& browse = CurrentEffects().browseForFolder) return browse(request);
    return SHBrowseForFolderA(request);
}

// Removes a folder when it is empty. RemoveDirectory would also remove a
// junction or a mount point whatever lies behind it, so a folder that is a
// link is never removed here.
void RemoveFolderIfEmpty(const std::string& folder) {
    if (IsPlainFolder(GetFileAttributesA(folder.c_str()))) (void)RemoveDirectoryA(folder.c_str());
}

// The item the browser returns, freed with the shell's allocator.
class BrowsedItem {
  public:
    explicit BrowsedItem(PIDLIST_ABSOLUTE item) : item_(item) {}
    ~BrowsedItem() { CoTaskMemFree(item_); }
    BrowsedItem(const BrowsedItem&) = delete;
    BrowsedItem& operator=(const BrowsedItem&) = delete;
    PIDLIST_ABSOLUTE Get() const { return item_; }

  private:
    PIDLIST_ABSOLUTE item_;
};

}  // namespace

CFolderDlg::CFolderDlg() : CDialog(IDD_FOLDER) {}

void CFolderDlg::DoDataExchange(CDataExchange& dx) {
    dx.Control(IDC_FOLDER, m_wndFolder);
    dx.Radio(IDC_CURRENT_USER, m_nInstallMode);
}

bool CFolderDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_strInfo = CWnd{Item(IDC_FOLDER_HINT)}.GetText();
    UpdateFolderHint();
    m_wndFolder.SetText(g_setup.installFolder);
    m_nInstallMode = g_setup.allUsers ? 1 : 0;
    UpdateData(false);
    return true;
}

bool CFolderDlg::OnCommand(int id, int code) {
    if (id == IDC_BROWSE) {
        OnBrowse();
        return true;
    }
    return CDialog::OnCommand(id, code);
}

bool CFolderDlg::DestroyWindow() {
    (void)UpdateData(true);
    g_setup.allUsers = m_nInstallMode == 1;
    return CDialog::DestroyWindow();
}

void CFolderDlg::UpdateFolderHint() {
    bool holdsProduct = PathExists(JoinPath(g_setup.installFolder, kProductExeName));
    SetDlgItemTextA(m_hWnd, IDC_FOLDER_HINT,
                    ShowsPreviousCopyHint(g_setup.freshInstall, holdsProduct)
                        ? LoadResString(IDS_PREVIOUS_COPY_HINT).c_str()
                        : m_strInfo.c_str());
}

void CFolderDlg::OnBrowse() {
    const std::string title = LoadResString(IDS_BROWSE_TITLE);
    char displayName[MAX_PATH] = {};
    BROWSEINFOA request = {};
    request.hwndOwner = m_hWnd;
    request.pidlRoot = nullptr;
    request.pszDisplayName = displayName;
    request.lpszTitle = title.c_str();
    request.ulFlags = kBrowseFlags;
    request.lpfn = BrowseCallback;
    request.lParam = 0;

    // The browser can select only a folder that exists: the destination is
    // made for as long as it runs, and goes again unless something is in it.
    (void)StartCom();  // for the browser's new-style dialog
    (void)CreateDirectoryA(g_setup.installFolder.c_str(), nullptr);
    BrowsedItem item(RunFolderBrowser(&request));
    RemoveFolderIfEmpty(g_setup.installFolder);
    if (item.Get() == nullptr) return;  // cancelled

    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(item.Get(), path)) return;  // not a folder of the file system
    // A folder whose name this Windows cannot spell in its code page, and that
    // has no short name either, cannot be installed to.
    const std::optional<std::string> narrow = NarrowPath(path);
    if (!narrow) {
        (void)AfxMessageBox(IDS_INVALID_FOLDER, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::string& chosen = *narrow;
    // A folder just made in the browser goes again; the installation makes it.
    RemoveFolderIfEmpty(chosen);

    ChosenFolderFacts facts;
    facts.holdsOldVersion = PathExists(JoinPath(chosen, kOldProductExe)) ||
                            PathExists(JoinPath(chosen, kOldProduct5Exe));
    facts.holdsProduct = PathExists(JoinPath(chosen, kProductExeName));
    facts.entries = CountFolderEntries(chosen);
    FolderVerdict verdict = JudgeChosenFolder(facts);
    if (verdict == FolderVerdict::RefuseOldVersion) {
        (void)AfxMessageBox(IDS_OLD_VERSION_FOLDER, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    g_setup.installFolder = DestinationFor(chosen, verdict, AnsiLeadBytes());
    m_wndFolder.SetText(g_setup.installFolder);
    UpdateFolderHint();
}

size_t CFolderDlg::CountFolderEntries(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA(JoinPath(folder, "*").c_str(), &entry));
    if (!search) return 0;
    size_t count = 0;
    do {
        std::string name = entry.cFileName;
        if (name != "." && name != "..") ++count;
    } while (FindNextFileA(search.Get(), &entry));
    return count;
}

int CALLBACK CFolderDlg::BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM) {
    switch (message) {
        case BFFM_INITIALIZED:
            SendMessageA(browser, BFFM_SETSELECTIONA, TRUE,
                         reinterpret_cast<LPARAM>(g_setup.installFolder.c_str()));
            return 0;
        case BFFM_VALIDATEFAILEDA:
        case BFFM_VALIDATEFAILEDW:
            (void)AfxMessageBox(IDS_INVALID_FOLDER, MB_OK | MB_ICONEXCLAMATION);
            return 1;  // the browser stays open
        default:
            return 0;
    }
}

}  // namespace qs
