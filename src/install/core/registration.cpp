#include "install/core/registration.h"

#include <cstdio>

#include "app/core/paths.h"

namespace qs {

std::string DisplayVersion(const ProductVersion& version) {
    char text[48];
    std::snprintf(text, sizeof text, "%u.%02u.%02u", version.major, version.minor, version.build);
    return text;
}

std::vector<RegistryEntry> RegistrationEntries(const SetupContext& setup,
                                               const std::string& displayName,
                                               const std::string& homePage) {
    return {
        {kProductKey, "AllUsers", setup.allUsers ? "B" : "A"},
        {kProductKey, "Path", setup.installFolder},
        // A path: the shell and the next setup read it as one.
        {kAppPathsKey, "", JoinPath(setup.installFolder, "Qshot6.exe")},
        {kUninstallKey, "Contact", "Support"},
        {kUninstallKey, "DisplayName", displayName},
        {kUninstallKey, "DisplayVersion", DisplayVersion(setup.productVersion)},
        {kUninstallKey, "Publisher", "Brackenfold Technology LLC"},
        // Windows runs this as a command line: quoted, a folder with blanks
        // cannot start a planted C:\Program.exe.
        {kUninstallKey, "UninstallString",
         "\"" + JoinPath(setup.installFolder, "QshUnInst.exe") + "\""},
        {kUninstallKey, "URLInfoAbout", homePage},
    };
}

}  // namespace qs
