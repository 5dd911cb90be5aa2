// The install driver's switches on any argument vector: the folder it keeps is
// always one that a "-instdir" named, less at most one trailing separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "setup/core/setup_switches.h"
#include "fields.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Arguments args = {"setup.exe"};
    while (!text.empty()) args.emplace_back(fuzz::NextField(text));
    // Names of an even length exist.
    SetupSwitches switches =
        ReadSetupSwitches(args, [](const std::string& name) { return name.size() % 2 == 0; });

    if (switches.installFolder.empty()) return 0;
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] != "-instdir") continue;
        const std::string& named = args[i + 1];
        if (named == switches.installFolder ||
            (named.size() == switches.installFolder.size() + 1 &&
             named.compare(0, named.size() - 1, switches.installFolder) == 0 &&
             (named.back() == '\\' || named.back() == '/'))) {
            return 0;
        }
    }
    std::abort();
}
