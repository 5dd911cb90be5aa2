// The code pages every fuzz target reads paths with: single bytes, and Shift-JIS
// (932), where the second byte of a character can be the byte of "\".
#pragma once

#include <array>

#include "base/core/lead_bytes.h"

namespace qs::fuzz {

inline const std::array<LeadBytes, 2>& CodePages() {
    static const std::array<LeadBytes, 2> rules = {
        LeadBytes::SingleByte(), LeadBytes::FromRanges({{0x81, 0x9F}, {0xE0, 0xFC}})};
    return rules;
}

}  // namespace qs::fuzz
