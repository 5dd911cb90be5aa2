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
#include "base/win32/registry.h"
#include "base/win32/setup_globals.h"
#include "base/win32/wow64.h"
#include "install/core/script_essentials.h"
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
    const VersionPath path = ChooseVersionPath(installed, setup.productVersion, setup.silent);
    if (path == VersionPath::Upgrade) {
        setup.upgradeFromOlder = true;
    } else if (!ConfirmVersion(path, installed, setup.productVersion)) {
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

[[noreturn]] void RefuseDamagedSetup() {
    (void)AfxMessageBox(IDS_DAMAGED_SETUP, MB_OK | MB_ICONSTOP);
    (void)OpenAddress(MakerHomePage());
    // std::exit runs the destructors of the process-wide objects, so this
    // process leaves the running-instance list as at any other end.
    std::exit(kExitDamagedPackage);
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

    setup.installFolder = FindInstalledFolder();
    setup.sourceFolder = GetSourceFolder();
    if (setup.installFolder.empty()) {
        setup.installFolder =
            GetDefaultProgramFilesFolder() + "\\" + std::string(kProductFolderName);
        setup.freshInstall = true;
    }

    const SetupSwitches switches = ReadSetupSwitches(args, FolderExists, AnsiLeadBytes());
    if (switches.runAfter) setup.runAfter = true;
    if (switches.allUsers) setup.allUsers = true;
    if (switches.autoStart) setup.autoStart = true;
    if (switches.noDesktopIcon) setup.desktopIcon = false;
    // An earlier installation moved elsewhere by "-instdir" still counts as one.
    if (!switches.installFolder.empty()) setup.installFolder = switches.installFolder;

    setup.programGroup = std::string(kDefaultProgramGroup);

    setup.productVersion = VersionOfProductIn(setup.sourceFolder);
    if (!setup.freshInstall && !TakeOverEarlierInstallation(setup)) return kExitSuccess;

    if (IsDamagedSetup(setup)) RefuseDamagedSetup();

    if (setup.silent) {
        // Nobody was asked, so a fresh installation is made for everyone.
        if (setup.freshInstall) setup.allUsers = true;
        (void)InstallProduct();  // what failed is in setup.failures
    } else if (!RunSetupWizard()) {
        return kExitSuccess;
    }

    (void)SetCurrentDirectoryA(setup.installFolder.c_str());

    // An incomplete installation has been reported (the wizard has shown what
    // failed first); the page that welcomes a new installation and the product,
    // which may not be whole, wait until a setup completes it.
    const int status = ExitStatusAfterInstallation(setup.failures);
    if (status != kExitSuccess) return status;

    if (!setup.silent && (setup.freshInstall || setup.upgradeFromOlder)) {
        std::string query = ReadHomePageQuery(JoinPath(setup.installFolder, kHomePageName));
        (void)OpenAddress(PageAfterInstall(setup.upgradeFromOlder, query));
    }

    if (setup.runAfter) (void)StartProgram(ProductStart(setup.installFolder, AnsiLeadBytes()));
    return status;
}

}  // namespace qs
