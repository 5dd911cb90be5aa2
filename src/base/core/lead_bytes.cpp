/*
 * Fills a lead-byte table from inclusive ranges.
 */
#include "base/core/lead_bytes.h"

namespace qs {

LeadBytes LeadBytes::FromRanges(std::initializer_list<Range> ranges) {
    LeadBytes table;
    for (const Range& range : ranges) {
        // An unsigned char counter would wrap and never pass a `last` of 0xFF.
        for (unsigned value = range.first; value <= range.last; ++value) table.Set(value);
    }
    return table;
}

}  // namespace qs
