// Deleting and renaming files at the next restart of Windows: for files that are
// in use now, such as a library that a running program has loaded, or the
// temporary copy of the uninstaller itself.
#pragma once

#include <optional>
#include <string>

namespace qs {

// Deletes the file at the next restart of Windows. True when the request was
// recorded.
bool DeleteAtRestart(const std::string& path);

// Takes back the deletions of the path, and of what lies below it, that wait
// for the next restart in the system's list (what MoveFileEx recorded, not the
// WININIT.INI fallback): for a folder scheduled as a guard, once it is gone.
// Needs administrator rights.
void CancelDeletionAtRestart(const std::string& path);

// Moves an existing file to a new name at the next restart of Windows. The new
// name must be free by then: a caller that replaces a file schedules its
// deletion first. Requests are carried out in the order they were made.
void RenameAtRestart(const std::string& existing, const std::string& newName);

// The name under which the system's profile functions find WININIT.INI in the
// Windows folder.
constexpr char kWininitFile[] = "WININIT.INI";

// The fallback for systems that refuse the delayed move: adds the entry after
// the existing ones of the [rename] section of the given profile file (created
// when missing). False when the entry cannot be written as one, when the
// section would not fit its buffer, or when the write fails; the file is then
// left as it was.
bool AddWininitEntry(const std::string& profileFile, const std::optional<std::string>& entry);

}  // namespace qs
