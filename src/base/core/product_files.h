// The names of the product's own files and folder, as setup and the
// uninstaller find and make them.
#pragma once

namespace qs {

// The folder a fresh installation goes to, inside Program Files.
inline constexpr char kProductFolderName[] = "Quillshot 6";
// The product's executable, in the package and in the installation folder.
inline constexpr char kProductExeName[] = "Qshot6.exe";
// The uninstaller in the installation folder (a copy of setup).
inline constexpr char kUninstallerName[] = "QshUnInst.exe";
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

}  // namespace qs
