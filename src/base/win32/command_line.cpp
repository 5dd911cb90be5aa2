#include "base/win32/command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/win32/code_pages.h"

namespace qs {

namespace {

// The command line split by the system, as the C runtime splits it.
std::vector<std::wstring> WideArguments() {
    std::vector<std::wstring> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    arguments.assign(wide, wide + count);
    LocalFree(wide);
    return arguments;
}

}  // namespace

Arguments ProcessArguments() {
    // The C runtime's own split, in the process's code page, is what every
    // argument comes as when that code page spells it.
    Arguments arguments(__argv, __argv + __argc);
    if (RunsInUtf8()) return arguments;
    const std::vector<std::wstring> wide = WideArguments();
    if (wide.size() == arguments.size()) {
        for (size_t i = 0; i < wide.size(); ++i) {
            if (NarrowExactly(wide[i])) continue;
            if (std::optional<std::string> path = NarrowPath(wide[i])) arguments[i] = *path;
        }
    }
    return arguments;
}

Arguments Utf8Arguments() {
    Arguments arguments;
    for (const std::wstring& wide : WideArguments()) {
        std::optional<std::string> argument = NarrowExactly(wide, CP_UTF8);
        if (!argument) return {};
        arguments.push_back(std::move(*argument));
    }
    return arguments;
}

}  // namespace qs
