// The registry keys where the product is registered, all under
// HKEY_LOCAL_MACHINE unless said otherwise. Setup writes them, finds an earlier
// installation through them, and the uninstaller takes them away.
#pragma once

namespace qs {

// The maker's key and the product's settings key under it ("Path", "AllUsers";
// also under HKEY_CURRENT_USER and every user's hive).
inline constexpr char kMakerKey[] = "SOFTWARE\\Brackenfold";
inline constexpr char kProductKey[] = "SOFTWARE\\Brackenfold\\Quillshot 6";

// The product's entry in Add/Remove Programs: the key of all entries, and the
// product's own under it.
inline constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char kUninstallEntry[] = "Quillshot 6";
inline constexpr char kProductUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillshot 6";
// The maker as the entry names it (its "Publisher"), and as package managers
// match installed programs by it.
inline constexpr char kPublisherName[] = "Brackenfold Technology LLC";

// The application path of the product's executable: the key of all of them,
// and the product's own, whose default value is the executable's full path.
inline constexpr char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
inline constexpr char kAppPathEntry[] = "Qshot6.exe";
inline constexpr char kProductAppPathKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Qshot6.exe";

// The shell's folders (Programs, Desktop, Startup and their "Common" forms),
// under HKEY_CURRENT_USER, every user's hive, and HKEY_LOCAL_MACHINE.
inline constexpr char kShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The values of kShellFoldersKey that name one scope's shell folders:
// everyone's under HKEY_LOCAL_MACHINE, a user's own under the user's hive.
struct ShellFolderNames {
    const char* programs;
    const char* desktop;
    const char* startup;
};
inline constexpr ShellFolderNames kAllUsersShellFolders = {"Common Programs", "Common Desktop",
                                                           "Common Startup"};
inline constexpr ShellFolderNames kUserShellFolders = {"Programs", "Desktop", "Startup"};

constexpr const ShellFolderNames& ShellFoldersOf(bool allUsers) {
    return allUsers ? kAllUsersShellFolders : kUserShellFolders;
}

}  // namespace qs
