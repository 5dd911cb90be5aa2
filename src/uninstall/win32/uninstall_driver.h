#pragma once

#include <string>

namespace qs {

// Removes the installation in installFolder, which ends with a backslash.
void RunUninstall(const std::string& installFolder);

// The product's shortcuts in the shell folders of all users and of every user
// whose hive is loaded, whether or not a log lists them: the startup and
// desktop shortcuts named `product` + ".lnk", and the program group `product`
// with every file in it. Nothing without a name. RunUninstall ends with it.
void SweepProductShortcuts(const std::string& product);

}  // namespace qs
