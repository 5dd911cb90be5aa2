// Which narrow form of a path from the system the program works with, where
// the process's code page may not hold every character of it (a Windows before
// the UTF-8 code page, with a user or folder named in another script).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qs {

// The path itself when the code page holds it; else its short form, asked for
// only then (it costs a call and does not exist on every volume) and only
// taken when the code page holds that; else nothing: the path cannot be used,
// and whatever needed it fails and says so rather than work on a path whose
// unknown characters became question marks, which would be wildcards.
inline std::optional<std::string> ChooseNarrowPath(
    std::optional<std::string> exact,
    const std::function<std::optional<std::string>()>& shortForm) {
    if (exact) return exact;
    return shortForm();
}

}  // namespace qs
