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

std::vector<RegistryEntry> RegistrationEntries(const SetupContext& setup,
                                               const std::string& displayName,
                                               const std::string& homePage,
                                               const LeadBytes& leadBytes, Removal removal) {
    std::vector<RegistryEntry> entries = {
        {kProductKey, "AllUsers", setup.allUsers ? "B" : "A"},
        {kProductKey, "Path", setup.installFolder},
        // A path: the shell and the next setup read it as one.
        {kProductAppPathKey, "", JoinPath(setup.installFolder, kProductExeName, leadBytes)},
        {kProductUninstallKey, "Contact", "Support"},
        {kProductUninstallKey, "DisplayName", displayName},
        {kProductUninstallKey, "DisplayVersion", DisplayVersion(setup.productVersion)},
        {kProductUninstallKey, "Publisher", "Brackenfold Technology LLC"},
        // Windows runs this as a command line: quoted, a folder with blanks
        // cannot start a planted C:\Program.exe.
        {kProductUninstallKey, "UninstallString",
         "\"" + JoinPath(setup.installFolder, kUninstallerName, leadBytes) + "\""},
        {kProductUninstallKey, "URLInfoAbout", homePage},
    };
    if (removal == Removal::kImpossible) {
        std::erase_if(entries, [](const RegistryEntry& entry) {
            return std::string_view(entry.key) == kProductUninstallKey;
        });
    }
    return entries;
}

}  // namespace qs
