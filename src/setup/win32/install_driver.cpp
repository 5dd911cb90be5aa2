#include "setup/win32/install_driver.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/core/format_text.h"
#include "base/core/product_files.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/file_attributes.h"
#include "base/core/product_keys.h"
#include "base/core/string_ids.h"
#include "base/win32/handles.h"
#include "base/win32/module_path.h"
#include "base/win32/registry.h"
#include "base/win32/setup_globals.h"
#include "base/win32/wow64.h"
#include "install/core/script_essentials.h"
#include "diagnostics/win32/diagnostic_log.h"
#include "install/win32/install_product.h"
#include "log/win32/log_file.h"
#include "base/core/exit_status.h"
#include "setup/core/install_paths.h"
#include "setup/core/product_start.h"
#include "setup/core/program_group.h"
#include "setup/core/setup_switches.h"
#include "setup/core/version_check.h"
#include "setup/core/web_pages.h"
#include "setup/win32/discovery.h"
#include "base/win32/file_version.h"
#include "setup/win32/shell_launch.h"
#include "ui/win32/message_box.h"
#include "ui/win32/string_table.h"
#include "wizard/win32/setup_wizard.h"

namespace qs {
namespace {

ProductVersion VersionOfProductIn(const std::string& folder) {
    return ReadFileVersion(JoinPath(folder, kProductExeName));
}

// Asks whether to go on with an older or the same version. True on Yes.
bool ConfirmVersion(VersionPath path, const ProductVersion& installed,
                    const ProductVersion& product) {
    // The string table's version texts hold "%d" fields.
    auto part = [](uint32_t value) { return static_cast<int>(value); };
    std::string text;
    if (path == VersionPath::AskOlder) {
        text = FormatText(LoadResString(IDS_OLDER_VERSION), part(installed.major),
                          part(installed.minor), part(installed.build), part(installed.revision),
                          part(product.major), part(product.minor), part(product.build),
                          part(product.revision));
    } else {
        text = FormatText(LoadResString(IDS_SAME_VERSION), part(product.major), part(product.minor),
                          part(product.build), part(product.revision));
    }
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The program group of the earlier installation, from the shortcuts its log
// records; the last one that lies in the Programs folder, outside Startup, wins.
void RecoverProgramGroup(SetupContext& setup) {
    auto log = std::make_unique<LogFileReader>(JoinPath(setup.installFolder, kUninstallLogName));
    if (!log->IsOpen())
        log = std::make_unique<LogFileReader>(JoinPath(setup.installFolder, kOldUninstallLogName));
    if (!log->IsOpen()) return;

    ShortcutFolders folders = MatchingFolders(
        ReadShellFolder(setup.allUsers, &ShellFolderNames::programs),
        ReadShellFolder(setup.allUsers, &ShellFolderNames::startup), AnsiLeadBytes());
    while (std::optional<std::string> line = log->Next()) {
        if (std::optional<std::string> group = ProgramGroupOfLine(*line, folders, AnsiLeadBytes()))
            setup.programGroup = *group;
    }
}

// An earlier installation was found: compare its version with the package's
// (already in setup.productVersion), ask when this is no
// upgrade, and take over its scope and program group. False when the user
// declined; nothing has been changed then.
bool TakeOverEarlierInstallation(SetupContext& setup) {
    const ProductVersion installed = VersionOfProductIn(setup.installFolder);
    DiagnosticLog& log = TheDiagnosticLog();
    log.Write("Earlier installation: version " + FormatVersion(installed));
    const VersionPath path = ChooseVersionPath(installed, setup.productVersion, setup.silent);
    if (path == VersionPath::Upgrade) {
        setup.upgradeFromOlder = true;
    } else if (!ConfirmVersion(path, installed, setup.productVersion)) {
        log.Write("The user chose not to install this version over the one installed");
        return false;
    }

    // The earlier installation's scope replaces whatever "-allusers" said.
    setup.allUsers = ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "AllUsers") == "B";
    RecoverProgramGroup(setup);
    return true;
}

// Whether the script installs the product and the uninstaller on this Windows.
bool ScriptIsWhole(const SetupContext& setup) {
    LogFileReader script(JoinPath(setup.sourceFolder, kUninstallLogName));
    if (!script.IsOpen()) return false;
    EssentialsScan scan(IsWow64(setup), AnsiLeadBytes());
    while (std::optional<std::string> line = script.Next()) scan.Take(*line);
    return scan.Found().Whole();
}

// A package whose product carries no version, that has no install script, or
// whose script installs no product or no uninstaller is incomplete: installing
// from it would leave a product behind that users cannot run or remove.
bool IsDamagedSetup(const SetupContext& setup) {
    return setup.sourceFolder.empty() || setup.productVersion.major == 0 || !ScriptIsWhole(setup);
}

// Says so and opens the maker's home page, where the package can be fetched
// again; a quiet run only ends, at once.
int RefuseDamagedSetup(const SetupContext& setup) {
    TheDiagnosticLog().Write("The package is damaged: it has no install script, or its " +
                             std::string(kProductExeName) +
                             " carries no version. Nothing is installed");
    if (!setup.quiet) {
        (void)AfxMessageBox(IDS_DAMAGED_SETUP, MB_OK | MB_ICONSTOP);
        (void)OpenAddress(MakerHomePage());
    }
    return kExitDamagedPackage;
}

std::string ReadHomePageQuery(const std::string& path) {
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    return HomePageQuery([&file](char* buffer, size_t capacity) -> size_t {
        DWORD read = 0;
        if (!ReadFile(file.Get(), buffer, static_cast<DWORD>(capacity), &read, nullptr)) return 0;
        return read;
    });
}

}  // namespace

int RunSetup(const Arguments& args) {
    SetupContext& setup = g_setup;
    DiagnosticLog& log = TheDiagnosticLog();

    setup.installFolder = FindInstalledFolder();
    setup.sourceFolder = GetSourceFolder();
    const char* folderOrigin = "of the earlier installation";
    if (setup.installFolder.empty()) {
        setup.installFolder =
            GetDefaultProgramFilesFolder() + "\\" + std::string(kProductFolderName);
        setup.freshInstall = true;
        folderOrigin = "the default";
    }

    const SetupSwitches switches = ReadSetupSwitches(args, AnsiLeadBytes());
    if (switches.runAfter) setup.runAfter = true;
    if (switches.allUsers) setup.allUsers = true;
    if (switches.autoStart) setup.autoStart = true;
    if (switches.noDesktopIcon) setup.desktopIcon = false;
    // An earlier installation moved elsewhere by "-instdir" still counts as one.
    // A relative name is taken from the folder setup was started in.
    if (!switches.installFolder.empty()) {
        const std::string full = IsRelativePath(switches.installFolder)
                                     ? FullPathOf(switches.installFolder)
                                     : std::string();
        setup.installFolder = full.empty() ? switches.installFolder : full;
        folderOrigin = "from -instdir";
    }
    log.Write("Package folder: " + setup.sourceFolder);
    log.Write("Installation folder: " + setup.installFolder + " (" + folderOrigin +
              (PathExists(setup.installFolder) ? ")" : "; it is made)"));

    setup.programGroup = std::string(kDefaultProgramGroup);

    setup.productVersion = VersionOfProductIn(setup.sourceFolder);
    log.Write("Version to install: " + FormatVersion(setup.productVersion));
    if (setup.freshInstall) log.Write("Earlier installation: none");
    if (!setup.freshInstall && !TakeOverEarlierInstallation(setup)) return kExitUserCancelled;

    if (IsDamagedSetup(setup)) return RefuseDamagedSetup(setup);

    if (setup.silent) {
        // Nobody was asked, so a fresh installation is made for everyone.
        if (setup.freshInstall) setup.allUsers = true;
        (void)InstallProduct();  // what failed is in setup.failures
    } else if (!RunSetupWizard()) {
        log.Write("The user cancelled the wizard: nothing is installed");
        return kExitUserCancelled;
    }

    (void)SetCurrentDirectoryA(setup.installFolder.c_str());

    // An incomplete installation has been reported (the wizard has shown what
    // failed first); the page that welcomes a new installation and the product,
    // which may not be whole, wait until a setup completes it.
    const int status = ExitStatusAfterInstallation(setup.failures, setup.restartNeeded);
    if (!IsDone(status)) return status;

    if (!setup.silent && (setup.freshInstall || setup.upgradeFromOlder)) {
        std::string query = ReadHomePageQuery(JoinPath(setup.installFolder, kHomePageName));
        (void)OpenAddress(PageAfterInstall(setup.upgradeFromOlder, query));
    }

    // A product whose new files wait for the restart would start with a mix of
    // old and new ones; nobody is there to use one that a quiet run started.
    if (setup.runAfter && status == kExitSuccess && !setup.quiet) {
        (void)StartProgram(ProductStart(setup.installFolder, AnsiLeadBytes()));
        log.Write("The product is started: " + JoinPath(setup.installFolder, kProductExeName));
    } else if (setup.runAfter) {
        log.Write(setup.quiet ? "The product is not started: the run is quiet"
                              : "The product is not started: its new files wait for the restart");
    }
    return status;
}

}  // namespace qs
