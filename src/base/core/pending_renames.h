// The system's list of file operations for the next restart, as the registry
// value PendingFileRenameOperations holds it: pairs of NUL-ended UTF-16 strings,
// the file ("\??\" and its path) and its new name (empty for a deletion), with
// one more NUL at the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qs {

// The list without its deletions of `path` and of what lies below it (a full
// path, compared without regard to the case of ASCII letters); nothing when it
// holds none. The other operations keep their order.
std::optional<std::u16string> WithoutDeletionsOf(std::u16string_view list,
                                                 std::u16string_view path);

}  // namespace qs
