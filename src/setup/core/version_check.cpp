/*
 * Decides by two version keys whether setup goes ahead or asks first.
 */
#include "setup/core/version_check.h"

namespace qs {

VersionPath ChooseVersionPath(const ProductVersion& installed, const ProductVersion& product,
                              bool silent) {
    const uint32_t installedKey = VersionKey(installed);
    const uint32_t productKey = VersionKey(product);
    // Silent is tested before any order, so even an older product gives Upgrade and no question.
    if (silent || installedKey < productKey) return VersionPath::Upgrade;
    return productKey < installedKey ? VersionPath::AskOlder : VersionPath::AskSame;
}

}  // namespace qs
