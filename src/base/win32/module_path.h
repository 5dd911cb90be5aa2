#pragma once

#include <string>

namespace qs {

// The running program's full path, as much of it as fits 259 characters.
std::string GetModulePath();

}  // namespace qs
