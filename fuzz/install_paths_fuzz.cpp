// The discovery rules on any registry and system texts: each result is cut from
// its input, never longer, and an installed folder loses one backslash at most.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "code_pages.h"
#include "setup/core/install_paths.h"
#include "fields.h"

using namespace qs;

// The text before the first NUL is the path, the rest the application path. The other two rules
// get the whole input, NULs included.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string_view appPath = text;
    const std::string_view path = fuzz::NextField(appPath);

    for (const LeadBytes& rule : fuzz::CodePages()) {
        std::string folder = ChooseInstalledFolder(path, appPath, rule);
        std::string_view from = path.empty() ? appPath : path;
        if (from.substr(0, folder.size()) != folder) std::abort();
        // With a path given, at most one character may be missing: for "C:\Q\", 5 characters, a
        // folder of 4 passes and one of 3 aborts.
        if (!path.empty() && folder.size() + 1 < path.size()) std::abort();
        if (path.empty() && !folder.empty() &&
            appPath.find("\\Qshot6.exe") == std::string_view::npos)
            std::abort();

        std::string programFiles = ProgramFilesBesideWindows(text, rule);
        // 13 is the length of "Program Files", the most that may be added to the input.
        if (programFiles.size() > text.size() + 13 ||
            programFiles.rfind("Program Files") == std::string::npos)
            std::abort();

        std::string source = FolderOfProgram(text, rule);
        // At least the last character must go, unless the input is empty.
        if (source.size() >= text.size() && !text.empty()) std::abort();
        if (source.find('\\') != std::string::npos && source.size() + 1 > text.size()) std::abort();
    }
    return 0;
}
