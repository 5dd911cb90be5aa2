// The install script for a folder of the product's files, written in an order
// that works on a fresh installation and on an upgrade, and that the
// uninstaller can undo completely.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/core/lead_bytes.h"
#include "pack/core/package.h"

namespace qs {

// Files of the product folder that belong to the package, not to the
// installation: setup itself, its script and the wizard's agreement.
bool IsPackageOwnFile(std::string_view name);

// Files under this folder of the product (x64\...) are for 64-bit Windows only:
// they are installed without it ("File Copy x64: x64\a.dll > a.dll").
constexpr char kX64Folder[] = "x64";

// A file of the product that no line can install, and why.
struct Refusal {
    std::string name;
    std::string reason;
};

struct WrittenScript {
    std::string text;  // CR LF line ends
    std::vector<Refusal> refused;
};

// What a script needs so that an upgrade from an earlier version's installation
// leaves nothing of it behind, as the lines are written:
struct UpgradeLines {
    // The earlier versions' folders that this version's layout lacks ("Make
    // Dir: " payloads, a parent once more after its sub-folders). They stand
    // above the line that makes the installation folder, so that a fresh
    // installation passes over them and an upgrade makes them again, emptied:
    // then the uninstaller removes them.
    std::vector<std::string> folders;
    // "File Del: " lines for the earlier installation's files that this version
    // does not place, then the earlier script's own "File Del: " and
    // "File Overwrite: " lines: each installation's log replaces the last, so
    // what an older version dropped must be deleted on an upgrade from it too.
    std::vector<std::string> removals;
};

// The lines for an upgrade from the earlier package to the package (whose
// script is the one that WriteInstallScript wrote without them), on 64-bit and
// on 32-bit Windows. `note` follows each new "File Del: " line after " | ".
UpgradeLines LinesForUpgrade(const PackageIndex& earlier, const PackageIndex& package,
                             std::string_view note);

// The script for the product's entries (names relative to the product folder):
//   Make Dir: <an earlier layout's folders>   with `upgrade` only, see UpgradeLines
//   File Copy: Qshot6.exe              first: it makes the installation folder
//   File Copy: setup.exe > QshUnInst.exe
//   File Copy: <each file of the top folder>
//   Make Dir: <folder>, its files, its sub-folders the same way, and the folder
//     once more after its sub-folders, so that the uninstaller finds it empty
//   File Copy x64: x64\<name> > <name>  with the files of the folder it goes to
//   File Del: ... and File Overwrite: ...   with `upgrade` only
//   File Overwrite: Qshot6.ini and Qshot6.reg, the settings that setup carries
//     over from beside a single-file package: the uninstaller removes them
// Names are read in the ANSI code page of the Windows that installs the package.
// With UTF-8's lead bytes the script is UTF-8: it begins with the UTF-8 mark
// and this comment line.
WrittenScript WriteInstallScript(const std::vector<PackageEntry>& product,
                                 const LeadBytes& leadBytes, const UpgradeLines* upgrade = nullptr);
inline constexpr std::string_view kUtf8ScriptComment =
    "# UTF-8: read whole by setup on Windows 10 version 1903 and later";

}  // namespace qs
