// What setup does when it finds an earlier installation, by the versions.
#pragma once

#include "base/core/setup_context.h"

namespace qs {

enum class VersionPath {
    Upgrade,   // a newer version, or any version when silent: no question
    AskOlder,  // the version being installed is older: ask (string 16)
    AskSame,   // the same version: ask whether to run setup again (string 17)
};

// Compares the keys, unsigned, as versions have always been compared here.
VersionPath ChooseVersionPath(const ProductVersion& installed, const ProductVersion& product,
                              bool silent);

}  // namespace qs
