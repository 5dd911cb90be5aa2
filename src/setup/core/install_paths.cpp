/*
 * Works out folders purely by cutting path texts at backslashes; the disk and the registry are not
 * asked. The searches are given the lead bytes because the second byte of a double-byte character
 * can have the value of a backslash. ChooseInstalledFolder combines two of the other functions,
 * and the rest stand alone.
 */
#include "setup/core/install_paths.h"

#include "base/core/text.h"

namespace qs {

std::string FolderBeforeProductExe(std::string_view appPath, const LeadBytes& leadBytes) {
    const std::string name = "\\" + std::string(kProductExeName);
    for (size_t at = FindFirstOf(appPath, "\\", leadBytes); at != std::string_view::npos;
         at = FindFirstOf(appPath, "\\", leadBytes, at + 1)) {
        // Only the start of the rest is compared, so text after the name does no harm:
        // C:\Tools\Qshot6.exe,0 still gives C:\Tools.
        if (appPath.substr(at, name.size()) == name) return std::string(appPath.substr(0, at));
    }
    return {};
}

std::string ChooseInstalledFolder(std::string_view pathValue, std::string_view appPathValue,
                                  const LeadBytes& leadBytes) {
    if (!pathValue.empty()) return WithoutTrailingBackslash(pathValue, leadBytes);
    return WithoutTrailingBackslash(FolderBeforeProductExe(appPathValue, leadBytes), leadBytes);
}

std::string ProgramFilesBesideWindows(std::string_view windowsDirectory,
                                      const LeadBytes& leadBytes) {
    size_t firstSeparator = FindFirstOf(windowsDirectory, "\\", leadBytes);
    std::string folder(windowsDirectory.substr(
        0, firstSeparator == std::string_view::npos ? std::string_view::npos : firstSeparator + 1));
    return folder + "Program Files";
}

std::string WithoutTrailingBackslash(std::string_view folder, const LeadBytes& leadBytes) {
    if (LengthWithoutTrailing(folder, "\\", leadBytes) < folder.size()) folder.remove_suffix(1);
    return std::string(folder);
}

std::string FolderOfProgram(std::string_view programPath, const LeadBytes& leadBytes) {
    size_t last = FindLastOf(programPath, "\\", leadBytes);
    return last == std::string_view::npos ? std::string()
                                          : std::string(programPath.substr(0, last));
}

}  // namespace qs
