#include "setup/core/install_paths.h"

namespace qs {

std::string FolderBeforeProductExe(std::string_view appPath) {
    const std::string name = "\\" + std::string(kProductExeName);
    size_t at = appPath.find(name);
    return at == std::string_view::npos ? std::string() : std::string(appPath.substr(0, at));
}

std::string ChooseInstalledFolder(std::string_view pathValue, std::string_view appPathValue) {
    if (!pathValue.empty()) return WithoutTrailingBackslash(pathValue);
    return WithoutTrailingBackslash(FolderBeforeProductExe(appPathValue));
}

std::string ProgramFilesBesideWindows(std::string_view windowsDirectory) {
    size_t firstSeparator = windowsDirectory.find('\\');
    std::string folder(windowsDirectory.substr(
        0, firstSeparator == std::string_view::npos ? std::string_view::npos : firstSeparator + 1));
    return folder + "Program Files";
}

std::string WithoutTrailingBackslash(std::string_view folder) {
    if (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);
    return std::string(folder);
}

std::string FolderOfProgram(std::string_view programPath) {
    size_t last = programPath.rfind('\\');
    return last == std::string_view::npos ? std::string()
                                          : std::string(programPath.substr(0, last));
}

}  // namespace qs
