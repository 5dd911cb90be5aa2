// The paths the system gives this process: its own program and the user's
// temporary folder. Both are asked for in UTF-16 and handed out in the
// process's code page (see NarrowPath): where that code page cannot spell
// them, in their short form.
#pragma once

#include <string>

namespace qs {

// The running program's full path; empty when it is longer than the 259
// characters of a path buffer (a shortened path would name another file),
// cannot be read, or cannot be spelt in the process's code page.
std::string GetModulePath();

// The user's temporary folder, ending in "\"; empty on the same conditions.
std::string GetTemporaryFolder();

// GetTempFileName's name in the folder from the prefix and the number (with 0
// it picks a free one and makes an empty file of it); empty when it fails,
// with the system's reason in GetLastError().
std::string TemporaryFileName(const std::string& folder, const std::string& prefix,
                              unsigned number);

// The full path of a name from the command line, taken from the current folder
// as it is now; empty when the system cannot make one of it that fits a path
// buffer.
std::string FullPathOf(const std::string& name);

}  // namespace qs
