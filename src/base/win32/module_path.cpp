#include "base/win32/module_path.h"

#include <windows.h>

#include "base/core/paths.h"

namespace qs {

std::string GetModulePath() {
    // One byte more than the longest path, so that a path that does not fit is
    // told apart from one that just fits: the call cuts it short to the buffer.
    char path[kMaxPathLength + 2] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string module(path, length < sizeof path ? length : 0);
    return FitsPathBuffer(module) ? module : std::string();
}

std::string FullPathOf(const std::string& name) {
    if (name.empty()) return {};
    char full[kMaxPathLength + 2] = {};
    const DWORD length = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return {};
    std::string path(full, length);
    return FitsPathBuffer(path) ? path : std::string();
}

}  // namespace qs
