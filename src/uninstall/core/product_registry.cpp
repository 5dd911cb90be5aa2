/*
 * Recognises the product's executable by a plain substring search, so an empty value never
 * matches.
 */
#include "uninstall/core/product_registry.h"

namespace qs {

bool IsClaimedByProduct(std::string_view program) {
    return program.find("Qshot6.exe") != std::string_view::npos;
}

}  // namespace qs
