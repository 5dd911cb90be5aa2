// The lead-byte rules the tests read text with.
#pragma once

#include "base/core/lead_bytes.h"

namespace qs::test {

inline const LeadBytes& SingleByte() {
    static const LeadBytes rule = LeadBytes::SingleByte();
    return rule;
}

// Shift-JIS, the Japanese ANSI code page: "機能" is 8B 40 94 5C, and its second
// character ends in the byte of "\".
inline const LeadBytes& CodePage932() {
    static const LeadBytes rule = LeadBytes::FromRanges({{0x81, 0x9F}, {0xE0, 0xFC}});
    return rule;
}

}  // namespace qs::test
