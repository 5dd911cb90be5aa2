#include "base/win32/command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

#include "base/win32/code_pages.h"

namespace qs {

Arguments ProcessArguments() {
    // The C runtime's own split, in the process's code page, is what every
    // argument comes as when that code page spells it.
    Arguments arguments(__argv, __argv + __argc);
    if (RunsInUtf8()) return arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    if (static_cast<size_t>(count) == arguments.size()) {
        for (int i = 0; i < count; ++i) {
            if (NarrowExactly(wide[i])) continue;
            if (std::optional<std::string> path = NarrowPath(wide[i])) arguments[i] = *path;
        }
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace qs
