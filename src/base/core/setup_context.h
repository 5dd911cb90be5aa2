// The one record of the setup program's state, shared by start-up, the install
// driver, the wizard pages and the install procedure.
#pragma once

#include <cstdint>
#include <string>

#include "base/core/failure_record.h"

namespace qs {

// A file version as the product's executable carries it: four 16-bit parts.
struct ProductVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t revision = 0;
};

// Versions are compared by this key. Each part outweighs the lower ones only
// while those stay below 100: 5.100.0.0 and 6.0.0.0 have the same key. The
// arithmetic is unsigned 32-bit and wraps, as it always has.
constexpr uint32_t VersionKey(const ProductVersion& v) {
    return v.major * 1000000u + v.minor * 10000u + v.build * 100u + v.revision;
}

// "%d.%02d.%02d.%02d", the form shown to the user.
std::string FormatVersion(const ProductVersion& v);

struct SetupContext {
    // Folders are full paths, as a rule without a trailing backslash.
    std::string installFolder;
    std::string sourceFolder;
    std::string programGroup;  // relative to the Programs folder; may hold backslashes

    // kernel32's IsWow64Process, looked up once at start; null on systems
    // without it. Only the Win32 side calls it.
    void* isWow64Process = nullptr;

    // The wizard's Next and Cancel captions as the frame's template has them.
    std::string nextButtonText;
    std::string cancelButtonText;

    bool silent = false;
    // Nobody is there to answer (the "-quiet" switch, or a window station that
    // no person sees): silent, and no message box, page or product either.
    bool quiet = false;
    bool freshInstall = false;
    bool upgradeFromOlder = false;
    bool runAfter = false;
    bool allUsers = false;
    bool autoStart = false;
    bool desktopIcon = true;

    ProductVersion productVersion;

    // What the install procedure could not do: empty when everything was
    // placed. The wizard reports it, and it decides setup's exit status.
    FailureRecord failures;
    // A new file takes its place only at the next restart of Windows: the
    // installation is complete once Windows has restarted.
    bool restartNeeded = false;
};

}  // namespace qs
