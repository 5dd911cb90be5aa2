#include "base/win32/module_path.h"

#include <windows.h>

namespace qs {

std::string GetModulePath() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length >= MAX_PATH) length = MAX_PATH - 1;  // truncated, as a 260-byte buffer holds it
    return std::string(path, length);
}

}  // namespace qs
