// The install driver's switches on any argument vector: the folder it keeps is
// always one that a "-instdir" named, less at most one trailing separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "code_pages.h"
#include "base/core/paths.h"
#include "setup/core/setup_switches.h"
#include "fields.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Arguments args = {"setup.exe"};
    while (!text.empty()) args.emplace_back(fuzz::NextField(text));
    for (const LeadBytes& rule : fuzz::CodePages()) {
        SetupSwitches switches = ReadSetupSwitches(args, rule);
        if (switches.installFolder.empty()) continue;
        bool named = false;
        for (size_t i = 1; i + 1 < args.size() && !named; ++i) {
            if (args[i] != "-instdir") continue;
            const std::string& folder = args[i + 1];
            named = folder == switches.installFolder ||
                    (folder.size() == switches.installFolder.size() + 1 &&
                     folder.compare(0, folder.size() - 1, switches.installFolder) == 0 &&
                     EndsWithSeparator(folder, rule));
        }
        if (!named) std::abort();
    }
    return 0;
}
