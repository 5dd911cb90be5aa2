// The names of the product's own files and folder, as setup and the
// uninstaller find and make them.
#pragma once

#include "base/core/shortcut_names.h"
#include "base/core/string_ids.h"

namespace qs {

// The folder a fresh installation goes to, inside Program Files.
inline constexpr char kProductFolderName[] = "Quillshot 6";
// The product's executable, in the package and in the installation folder.
inline constexpr char kProductExeName[] = "Qshot6.exe";
// Setup in the package folder; any program whose path holds this name (in
// any letter case) plays setup.
inline constexpr char kSetupExeName[] = "setup.exe";
// The uninstaller in the installation folder (a copy of setup).
inline constexpr char kUninstallerName[] = "QshUnInst.exe";
// The product's help and its notes, in the package and the installation folder.
inline constexpr char kHelpFileName[] = "Qshot6Man.chm";
inline constexpr char kReadmeName[] = "readme.txt";
// The product's Internet shortcut in the installation folder: the query it
// carries goes to the maker's install page.
inline constexpr char kHomePageName[] = "HomePage.url";
// The install script in the package, which becomes the uninstall log in the
// installation folder.
inline constexpr char kUninstallLogName[] = "QshUnInst.log";
// The uninstall log of earlier product versions.
inline constexpr char kOldUninstallLogName[] = "install.log";
// Setup's own folder inside the installation folder, where the new file for an
// existing one is copied whole before it takes that file's place (see
// base/win32/staging_folder.h), and the name of that copy.
inline constexpr char kStagingFolderName[] = "QshStage.tmp";
inline constexpr char kStagedCopyName[] = "copy.tmp";
// Settings files that setup carries into the installation from the folder of a
// self-extracting package, in this order.
inline constexpr const char* kCarriedSettingsFiles[] = {"Qshot6.ini", "Qshot6.reg"};

// The shortcuts of the program group, in the order setup makes and logs them:
// the name's string id (and the name the string table holds for it), the file
// in the installation folder it points at, and whether it starts in the user's
// application data folder (the product's own working folder).
struct GroupShortcut {
    unsigned nameId;
    const char* name;
    const char* target;
    bool inAppData;
};
inline constexpr GroupShortcut kGroupShortcuts[] = {
    {IDS_PRODUCT_NAME, QS_PRODUCT_NAME, kProductExeName, true},
    {IDS_HELP_SHORTCUT, QS_HELP_SHORTCUT_NAME, kHelpFileName, false},
    {IDS_README_SHORTCUT, QS_README_SHORTCUT_NAME, kReadmeName, false},
    {IDS_UNINSTALL_SHORTCUT, QS_UNINSTALL_SHORTCUT_NAME, kUninstallerName, false},
};

}  // namespace qs
