/*
 * Asks Windows for paths and returns them as narrow strings, or empty when the call fails or the
 * result does not fit; the wide calls share Usable for conversion and length check, while
 * FullPathOf is ANSI throughout.
 */
#include "base/win32/module_path.h"

#include <windows.h>

#include <optional>

#include "base/win32/ansi_code_page.h"
#include "base/win32/code_pages.h"

namespace qs {
namespace {

// The longest path the system hands out, in UTF-16 units, with its zero.
constexpr DWORD kLongestPath = 32768;

std::string Usable(const std::wstring& path) {
    std::optional<std::string> narrow = NarrowPath(path);
    return narrow && FitsPathBuffer(*narrow) ? *narrow : std::string();
}

}  // namespace

std::string GetModulePath() {
    std::wstring path(kLongestPath, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), kLongestPath);
    // A path that does not fit is cut short to the buffer.
    if (length == 0 || length >= kLongestPath) return {};
    // The length leaves out the terminating zero, so this drops it and the rest of the padding.
    path.resize(length);
    return Usable(path);
}

std::string TemporaryFileName(const std::string& folder, const std::string& prefix,
                              unsigned number) {
    // GetTempFileNameW is told no buffer size and needs MAX_PATH units here.
    wchar_t path[MAX_PATH] = {};
    if (GetTempFileNameW(Widen(folder).c_str(), Widen(prefix).c_str(), number, path) == 0)
        return {};
    return Usable(path);
}

std::string GetTemporaryFolder() {
    std::wstring path(kLongestPath, L'\0');
    const DWORD length = GetTempPathW(kLongestPath, path.data());
    // Too small a buffer makes the call return the size needed, so a length at or past the
    // buffer's is no path.
    if (length == 0 || length >= kLongestPath) return {};
    path.resize(length);
    return Usable(path);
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
