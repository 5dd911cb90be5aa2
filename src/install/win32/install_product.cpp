#include "install/win32/install_product.h"

#include <windows.h>

#include "base/core/maker_site.h"
#include "base/core/product_files.h"
#include "base/core/string_ids.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/effects.h"
#include "base/win32/file_attributes.h"
#include "base/win32/file_entry.h"
#include "base/win32/registry.h"
#include "base/win32/setup_globals.h"
#include "install/core/registration.h"
#include "install/win32/file_placement.h"
#include "install/win32/install_script.h"
#include "install/win32/shortcuts.h"
#include "install/win32/uninstall_log_writer.h"
#include "ui/win32/string_table.h"
#include "uninstall/win32/log_replay.h"

namespace qs {
namespace {

// What the previous installation in this folder recorded goes first: its
// shortcuts and program group, and the files that the new script drops.
void CleanUpBeforeUpgrade(const std::string& script) {
    ReplayLinksAndFolders(JoinPath(g_setup.installFolder, kOldUninstallLogName));
    ReplayLinksAndFolders(JoinPath(g_setup.installFolder, kUninstallLogName));
    ReplayFileRemoval(script, g_setup.installFolder, LineKind::FileDel);
}

// Settings files that lie beside a self-extracting package ("sfxname" names it)
// are carried into the installation.
void CarryOverSettings(FilePlacer& placer) {
    std::string package(GetEnvironmentVariableA("sfxname", nullptr, 0), '\0');
    DWORD length =
        GetEnvironmentVariableA("sfxname", package.data(), static_cast<DWORD>(package.size()));
    package.resize(length < package.size() ? length : 0);
    std::string folder = GetParentFolder(package);
    if (folder.empty()) return;
    for (const char* name : kCarriedSettingsFiles) {
        // One that is not there is simply not carried over, nor one that is no
        // plain file: the folder is a download folder, and a link (or a hard
        // link) there would have setup, with its rights, copy someone else's
        // file into the installation, where everyone can read it. Held open,
        // shared for reading only, until it is placed: nothing else can take
        // its name meanwhile.
        OpenedEntry settings(JoinPath(folder, name), GENERIC_READ, FILE_SHARE_READ);
        if (!settings || !settings.IsPlainFile()) continue;
        (void)placer.PlaceFile(name, folder, placer.InstallFolder());
    }
}

// Whether the uninstaller can remove this installation: it is in the folder,
// and so is the whole uninstall log (a log whose copy failed lists, at best, the
// shortcuts). A file under either name is whole, since a copy that fails never
// leaves a part of a file.
Removal RemovalOf(bool logCopied) {
    const DWORD uninstaller =
        GetFileAttributesA(JoinPath(g_setup.installFolder, kUninstallerName).c_str());
    const bool uninstallerThere = Exists(uninstaller) && !IsFolder(uninstaller);
    return logCopied && uninstallerThere ? Removal::kPossible : Removal::kImpossible;
}

void Register(Removal removal) {
    for (const RegistryEntry& entry : RegistrationEntries(
             g_setup, LoadResString(IDS_PRODUCT_NAME), QS_MAKER_SITE, AnsiLeadBytes(), removal)) {
        if (!WriteRegString(HKEY_LOCAL_MACHINE, entry.key, *entry.name ? entry.name : nullptr,
                            entry.data)) {
            g_setup.failures.Note(
                std::string("HKEY_LOCAL_MACHINE\\") + entry.key + "\\" + entry.name,
                GetLastError());
        }
    }
}

}  // namespace

int InstallProduct() {
    if (const auto& standIn = CurrentEffects().installProduct) return standIn();
    g_setup.failures = FailureRecord{};
    FilePlacer placer(g_setup.sourceFolder, g_setup.installFolder, g_setup.failures);
    const std::string script = JoinPath(g_setup.sourceFolder, kUninstallLogName);
    if (!g_setup.freshInstall) CleanUpBeforeUpgrade(script);

    RunInstallScript(script, placer);

    // The script becomes the uninstall log, replacing the previous one.
    UninstallLogWriter log(g_setup.installFolder, g_setup.failures);
    const bool logCopied = log.CopyScript(placer);
    CreateProductShortcuts(log);

    Register(RemovalOf(logCopied));

    CarryOverSettings(placer);
    return g_setup.failures.Count();
}

}  // namespace qs
