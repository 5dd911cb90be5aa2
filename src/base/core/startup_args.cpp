#include "base/core/startup_args.h"

#include "base/core/product_files.h"
#include "base/core/text.h"

namespace qs {

bool HasSilentSwitch(const Arguments& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        if (EqualsIgnoreCase(args[i], "-s")) return true;
    }
    return false;
}

bool IsTemporaryCopy(const Arguments& args) {
    return args.size() >= 3 && args[1] == "-delself";
}

Role ChooseRole(const Arguments& args, std::string_view ownPath) {
    if (IsTemporaryCopy(args)) return Role::TemporaryCopy;
    if (args.size() >= 2 && EqualsIgnoreCase(args[1], "-install")) return Role::Setup;
    if (AsciiLower(ownPath).find(kSetupExeName) != std::string::npos) return Role::Setup;
    return Role::Uninstall;
}

bool ClosesCopiesWithoutAsking(const Arguments& args) {
    for (size_t i = 2; i < args.size(); ++i) {
        if (EqualsIgnoreCase(args[i], "-s") || EqualsIgnoreCase(args[i], "/s")) return true;
    }
    return false;
}

}  // namespace qs
