#pragma once

#include <string>

namespace qs {

// The running program's full path; empty when it is longer than the 259
// characters of a path buffer (a shortened path would name another file) or
// cannot be read.
std::string GetModulePath();

// The full path of a name from the command line, taken from the current folder
// as it is now; empty when the system cannot make one of it that fits a path
// buffer.
std::string FullPathOf(const std::string& name);

}  // namespace qs
