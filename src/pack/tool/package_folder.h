// A folder on this system's disk as a Package: its files and folders by their
// names relative to it, and their bytes read when asked for, without following
// any link below it (pack/tool/package_tree.h).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pack/core/package.h"
#include "pack/core/package_check.h"
#include "pack/tool/package_tree.h"

namespace qs {

struct PackageFolder {
    Package package;
    std::shared_ptr<const PackageTree> tree;
    // Where each entry lies below the folder, by its name in the package.
    std::shared_ptr<std::map<std::string, std::filesystem::path>> paths;
    // What the folder holds and the package leaves out: links, and names that
    // a Windows of the code page has no name for, or reads as paths.
    std::vector<LeftOutEntry> leftOut;
};

// The folder's entries, every level deep, but for what is left out (and what
// is below it). Their names are those that a file search returns on a Windows
// of the code page (1252, 932, ...), in which setup reads the script. Nothing,
// and the reason in `error`, when the folder cannot be read.
std::optional<PackageFolder> ReadPackageFolder(std::shared_ptr<const PackageTree> tree,
                                               int codePage, std::string& error);

}  // namespace qs
