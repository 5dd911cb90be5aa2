/*
 * Checks whether setup goes on or asks first, given the installed version, its own version and the
 * silent switch. Silent runs go on in every case tested.
 */
#include "setup/core/version_check.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(ChooseVersionPath, AsksUnlessNewerOrSilent) {
    struct Case {
        ProductVersion installed;
        ProductVersion product;
        bool silent;
        VersionPath path;
    };
    const Case cases[] = {
        {{6, 1, 0, 0}, {6, 30, 2, 0}, false, VersionPath::Upgrade},
        {{6, 1, 0, 0}, {6, 0, 9, 0}, false, VersionPath::AskOlder},
        {{6, 1, 0, 0}, {6, 1, 0, 0}, false, VersionPath::AskSame},
        {{6, 1, 0, 0}, {6, 0, 9, 0}, true, VersionPath::Upgrade},
        {{6, 1, 0, 0}, {6, 1, 0, 0}, true, VersionPath::Upgrade},
        {{0, 0, 0, 0}, {6, 0, 0, 0}, false, VersionPath::Upgrade},    // no installed executable
        {{6, 0, 0, 0}, {5, 100, 0, 0}, false, VersionPath::AskSame},  // the keys overlap
        {{6, 9, 99, 99}, {6, 10, 0, 0}, false, VersionPath::Upgrade},
        // The key wraps in 32 bits: 4295.0.0.0 has a key below 1.0.0.0's.
        {{1, 0, 0, 0}, {4295, 0, 0, 0}, false, VersionPath::AskOlder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatVersion(c.installed) + " -> " + FormatVersion(c.product) +
                     (c.silent ? ", silent" : ""));
        EXPECT_EQ(ChooseVersionPath(c.installed, c.product, c.silent), c.path);
    }
}

}  // namespace
}  // namespace qs
