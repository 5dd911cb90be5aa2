// What waits for the next restart of Windows, as data: the system's queue of
// delayed moves (the PendingFileRenameOperations value) and the [rename]
// section of WININIT.INI, each a list of operations: a file and its new name,
// or a file to delete. Windows has no call that takes an operation back: a file
// that setup places now, or that the uninstaller removes, must have what waits
// for its name taken off the list, or the restart undoes the work (a ".new" of
// an earlier upgrade put back over a newer file, a file brought back into a
// removed installation).
//
// Both lists belong to every program on the machine. What goes off them is
// only what waits for the names asked about; every other byte of the value,
// and of WININIT.INI, stays as it was.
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
// a file and its new name, from the start of the value to its end, where one
// more zero ends the list. An empty string is a string like any other (a
// deletion's new name, or a pair that someone else wrote), never the end: the
// system reads every pair of the value. Nothing when the value is no such
// list (a file without its new name): it is left alone.
std::optional<std::vector<QueuedOperation>> ReadQueuedOperations(std::wstring_view value);
// A name as the queue holds it, as a path of the program ("C:\..."): without
// the "!" and the "\??\" in front of it.
std::wstring_view QueuedPath(std::wstring_view name);

// What goes off the list for a name.
enum class CancelledWork {
    // A file placed now: what would put another file at its name, and its
    // deletion, which would take the new file away.
    kReplacementAndDeletion,
    // A file removed now: only what would put a file at its name again. A
    // deletion that waits for it is what the removal wants (its own, for a
    // file in use, among them).
    kReplacement,
};

// What is left of a list once the operations for the names that the predicate
// accepts (as paths of the program) have gone: `kept` is the list to write
// back, every other operation in its place and byte for byte as it was. The
// files that were to take those names (a ".new", an ".old" that was to come
// back) are the leftovers, as paths, for the caller to delete. `changed`
// tells whether anything went.
template <typename Text>
struct Cancellation {
    Text kept;
    std::vector<Text> leftovers;
    bool changed = false;
};

// For the delayed-move value. When something went, `kept` is empty if no
// operation is left (the value goes); otherwise it ends with the list's final
// zero, which a value without one gets, so that the system's next delayed
// move, which appends to the value in front of that zero, pairs its names as
// it means them. Nothing when the value is no list (see
// ReadQueuedOperations).
std::optional<Cancellation<std::wstring>> CancelInQueue(
    std::wstring_view value, const std::function<bool(std::wstring_view)>& isTarget,
    CancelledWork what);

// For the [rename] section of WININIT.INI, given the whole file as its bytes
// ("NUL=path" deletes, "new=existing" moves): `kept` is the file to write
// back, with the lines of those entries gone and every other byte as it was
// (other sections, comments, lines without "=", blank lines, line ends, bytes
// of any code page). Nothing when the file cannot be edited as bytes (see
// ReadRenameSection), or when its section is one that the profile functions'
// buffer could not hold whole (see AppendRenameEntry): the file is then left
// as it was.
std::optional<Cancellation<std::string>> CancelInWininit(
    std::string_view file, const std::function<bool(std::string_view)>& isTarget,
    CancelledWork what);

}  // namespace qs
