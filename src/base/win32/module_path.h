#pragma once

#include <string>

namespace qs {

// The running program's full path; empty when it is longer than the 259
// characters of a path buffer (a shortened path would name another file) or
// cannot be read.
std::string GetModulePath();

}  // namespace qs
