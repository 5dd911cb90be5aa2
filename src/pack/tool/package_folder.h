// A folder on this system's disk as a Package: its files and folders by their
// names relative to it, and their bytes read when asked for.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pack/core/package.h"

namespace qs {

struct PackageFolder {
    Package package;
    // Where each entry lies on the disk, by its name in the package.
    std::shared_ptr<std::map<std::string, std::filesystem::path>> paths;
    // Entries whose names the code page has no characters for, relative to the
    // folder: Windows shows setup no name under which it could copy them.
    std::vector<std::filesystem::path> unnamed;
};

// The folder's entries, every level deep; a symbolic link to a file counts as
// that file. Their names are those that a file search returns on a Windows of
// the code page (1252, 932, ...), in which setup reads the script. Nothing, and
// the reason in `error`, when the folder cannot be read.
std::optional<PackageFolder> ReadPackageFolder(const std::filesystem::path& folder, int codePage,
                                               std::string& error);

}  // namespace qs
