#pragma once

#include <string>

namespace qs {

// Deletes the file at the next restart of Windows. True when the request was
// recorded.
bool DeleteAtRestart(const std::string& path);

// Moves an existing file to a new name at the next restart of Windows.
void RenameAtRestart(const std::string& existing, const std::string& newName);

}  // namespace qs
