// The list region as a faulty or hostile peer may have left it, then a run of
// operations on it. Nothing may read or write outside the table, and the
// table's own rules must hold after every step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "instances/core/instance_table.h"

using qs::InstanceTable;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the bytes of the table, so that any step past it is caught.
    std::vector<uint8_t> region(qs::kListBytes, 0);
    size_t prefill = size < region.size() ? size : region.size();
    std::memcpy(region.data(), data, prefill);
    data += prefill;
    size -= prefill;

    InstanceTable table(region);
    while (size >= 5) {
        uint8_t op = data[0];
        uint32_t id;
        std::memcpy(&id, data + 1, 4);
        data += 5;
        size -= 5;

        uint32_t before = table.Count();
        switch (op % 4) {
            case 0:
                table.Reset();
                if (table.Count() != 0) std::abort();
                break;
            case 1:
                if (table.Append(id)) {
                    if (table.Count() != before + 1 || table.At(before) != id) std::abort();
                } else if (before < qs::kInstanceCapacity) {
                    std::abort();
                }
                break;
            case 2:
                if (table.Remove(id)) {
                    if (table.Count() != before - 1 || table.At(before - 1) != 0) std::abort();
                }
                break;
            case 3:
                if (table.Entries().size() != before) std::abort();
                break;
        }
        if (table.Count() > qs::kInstanceCapacity) std::abort();
    }
    return 0;
}
