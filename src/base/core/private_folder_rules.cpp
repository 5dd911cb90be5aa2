#include "base/core/private_folder_rules.h"

namespace qs {

std::string PrivateFolderName(std::string_view prefix, uint64_t random) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string name(prefix);
    for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(random >> shift) & 0xF];
    return name + ".tmp";
}

PrivateFolderRights PrivateFolderRightsFor(bool elevated) {
    if (elevated) return {{Trustee::kSystem, Trustee::kAdministrators}, true};
    return {{Trustee::kUser, Trustee::kSystem, Trustee::kAdministrators}, false};
}

}  // namespace qs
