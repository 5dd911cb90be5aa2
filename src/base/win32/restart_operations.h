// Deleting and renaming files at the next restart of Windows: for files that are
// in use now, such as a library that a running program has loaded, or the
// temporary copy of the uninstaller itself. And taking back what waits for a
// file that has been placed or removed since (see base/core/restart_queue.h).
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace qs {

// Deletes the file at the next restart of Windows. True when the request was
// recorded.
bool DeleteAtRestart(const std::string& path);

// Takes back what waits for the next restart to delete the path, or what lies
// below it, or to put another file there (in the system's list and in
// WININIT.INI): for a folder scheduled as a guard, once it is gone. Needs
// administrator rights.
void CancelDeletionAtRestart(const std::string& path);

// Moves an existing file to a new name at the next restart of Windows. The new
// name must be free by then: a caller that replaces a file schedules its
// deletion first. Requests are carried out in the order they were made.
void RenameAtRestart(const std::string& existing, const std::string& newName);

// Moves the file back to the name it was moved from, at the next restart, over
// whatever has that name then: the way back for a file moved aside to make
// room for a new one, for as long as the new one is not in place. Only through
// the system's delayed moves. True when the request was recorded.
bool PutBackAtRestart(const std::string& movedAside, const std::string& name);

// What waits for the restart, for the names of one installation: read at the
// first question, once, and kept up to date with what this object changes and
// is told of.
class RestartQueue {
  public:
    // Whether something waits to put another file at the name or to delete it.
    // Asks nothing but the first time.
    bool WaitsFor(const std::string& path);
    // Notes that the caller has queued something for the name.
    void Queued(const std::string& path);
    // Takes off the queue (the delayed moves and WININIT.INI) what waits to put
    // another file at the name or to delete it, and deletes the files that were
    // to take the name: now, or at the restart when they are in use. Never
    // through a link in their place.
    void CancelFor(const std::string& path);

  private:
    bool read_ = false;
    std::unordered_set<std::wstring> names_;
};

// The uninstaller, once it has removed the files: takes off the queue (the
// delayed moves and WININIT.INI) what would put a file again at a name of the
// removed installation, and deletes the files that were to take those names
// (a ".new", an ".old" that was to come back), as RestartQueue::CancelFor
// does. The names are those of `files` (full paths of the files the logs
// list, as the removal found or looked for them) and every name inside the
// installation's staging folder; each inside the installation folder by the
// folder's name as given and by where it really is (setup may have named it
// otherwise than the uninstaller's own path does). Nothing else is taken back:
// not other programs' work, wherever they keep their files, nor any deletion,
// the removal's own for a file in use among them.
void CancelReplacementsOf(const std::string& installFolder, const std::vector<std::string>& files);

// Where WININIT.INI is: in the Windows folder.
std::string WininitPath();

// The fallback for systems that refuse the delayed move: adds the entry after
// the existing ones of the [rename] section of the given WININIT.INI (made
// when missing), with every other byte of the file as it was. The file is
// replaced whole by a new one written beside it, never written through a link
// or a file with other names in its place. False when the entry cannot be
// written as one, when the section would not fit its buffer, when the file is
// no plain file or cannot be read or replaced; the file is then left as it
// was.
bool AddWininitEntry(const std::string& file, const std::optional<std::string>& entry);

}  // namespace qs
