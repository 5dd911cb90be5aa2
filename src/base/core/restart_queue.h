// What waits for the next restart of Windows, as data: the system's queue of
// delayed moves (the PendingFileRenameOperations value) and the [rename]
// section of WININIT.INI, each a list of operations: a file and its new name,
// or a file to delete. Windows has no call that takes an operation back: a file
// that setup places now, or that the uninstaller removes, must have what waits
// for its name taken off the list, or the restart undoes the work (a ".new" of
// an earlier upgrade put back over a newer file, a file brought back into a
// removed installation).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// One delayed move, its names as the queue holds them ("\??\C:\..."; a new
// name may begin with "!", which lets it replace a file there). An empty new
// name deletes the file.
struct QueuedOperation {
    std::wstring file;
    std::wstring newName;
    bool operator==(const QueuedOperation&) const = default;
};

// The operations of the delayed-move value: pairs of zero-terminated strings,
// the list ended by an empty string or by the end of the value. Nothing when
// the value is no such list (a file without its new name): it is left alone.
std::optional<std::vector<QueuedOperation>> ReadQueuedOperations(std::wstring_view value);
// The value that holds the operations, with its final zero.
std::wstring QueuedOperationsValue(const std::vector<QueuedOperation>& operations);
// A name as the queue holds it, as a path of the program ("C:\..."): without
// the "!" and the "\??\" in front of it.
std::wstring_view QueuedPath(std::wstring_view name);

// What goes off the list for names that are placed now or removed (those the
// predicate accepts, as paths of the program): every operation that would put
// another file at such a name, and every deletion of one. The files that were
// to take those names (a ".new", an ".old" that was to come back) are the
// leftovers, as paths, for the caller to delete. `changed` tells whether
// anything went.
template <typename List, typename Text>
struct Cancellation {
    List kept;
    std::vector<Text> leftovers;
    bool changed = false;
};
Cancellation<std::vector<QueuedOperation>, std::wstring> CancelFor(
    const std::vector<QueuedOperation>& operations,
    const std::function<bool(std::wstring_view)>& isTarget);

// The same for a [rename] section as its read returns it ("NUL=path" deletes,
// "new=existing" moves; entries with their zeros, without the final one): the
// section to write back, final zero included, with the other entries as they
// were. Nothing when the read may have been cut short (see AppendRenameEntry):
// writing it back would lose entries.
std::optional<Cancellation<std::string, std::string>> CancelInSection(
    std::string_view section, const std::function<bool(std::string_view)>& isTarget);

}  // namespace qs
