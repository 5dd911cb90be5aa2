#include "base/core/setup_context.h"

#include <cstdio>

namespace qs {

std::string FormatVersion(const ProductVersion& v) {
    char text[64];
    std::snprintf(text, sizeof text, "%u.%02u.%02u.%02u", v.major, v.minor, v.build, v.revision);
    return text;
}

}  // namespace qs
