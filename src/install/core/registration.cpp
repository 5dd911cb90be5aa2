#include "install/core/registration.h"

#include <cstdio>
#include <string_view>

#include "base/core/paths.h"
#include "base/core/product_files.h"

namespace qs {

std::string DisplayVersion(const ProductVersion& version) {
    char text[48];
    std::snprintf(text, sizeof text, "%u.%02u.%02u", version.major, version.minor, version.build);
    return text;
}

std::string InstallDateText(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}

uint32_t EstimatedSizeOf(uint64_t bytes) {
    const uint64_t kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    return kilobytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(kilobytes);
}

std::vector<RegistryEntry> RegistrationEntries(const SetupContext& setup,
                                               const std::string& displayName,
                                               const std::string& homePage,
                                               const LeadBytes& leadBytes, Removal removal,
                                               const InstalledFacts& facts) {
    const std::string product = JoinPath(setup.installFolder, kProductExeName, leadBytes);
    // Windows runs these as command lines: quoted, a folder with blanks cannot
    // start a planted C:\Program.exe.
    const std::string uninstaller =
        "\"" + JoinPath(setup.installFolder, kUninstallerName, leadBytes) + "\"";
    std::vector<RegistryEntry> entries = {
        {kProductKey, "AllUsers", setup.allUsers ? "B" : "A"},
        {kProductKey, "Path", setup.installFolder},
        // A path: the shell and the next setup read it as one.
        {kProductAppPathKey, "", product},
        {kProductUninstallKey, "Contact", "Support"},
        {kProductUninstallKey, "DisplayName", displayName},
        {kProductUninstallKey, "Publisher", kPublisherName},
        {kProductUninstallKey, "UninstallString", uninstaller},
        {kProductUninstallKey, "URLInfoAbout", homePage},
        // What deployment tools and package managers read: the removal that
        // asks nothing, where the product is, its icon, size and date, and that
        // it can be neither changed nor repaired from the list.
        {kProductUninstallKey, "QuietUninstallString", uninstaller + " -s"},
        {kProductUninstallKey, "InstallLocation", setup.installFolder},
        {kProductUninstallKey, "DisplayIcon", product},
        {kProductUninstallKey, "EstimatedSize", facts.estimatedSize},
        {kProductUninstallKey, "InstallDate", facts.installDate},
        {kProductUninstallKey, "NoModify", uint32_t{1}},
        {kProductUninstallKey, "NoRepair", uint32_t{1}},
    };
    if (removal == Removal::kImpossible) {
        std::erase_if(entries, [](const RegistryEntry& entry) {
            return std::string_view(entry.key) == kProductUninstallKey;
        });
    }
    return entries;
}

std::optional<RegistryEntry> VersionEntry(const SetupContext& setup, Removal removal) {
    // A file that waits for the restart is placed as far as the installation
    // can place it: the restart completes it.
    if (removal == Removal::kImpossible || !setup.failures.Empty()) return std::nullopt;
    return RegistryEntry{kProductUninstallKey, "DisplayVersion",
                         DisplayVersion(setup.productVersion)};
}

}  // namespace qs
