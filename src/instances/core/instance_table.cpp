#include "instances/core/instance_table.h"

#include <cassert>
#include <cstring>

namespace qs {

uint32_t RoundUpToGranularity(uint32_t size, uint32_t granularity) {
    if (granularity == 0) return size;
    uint32_t remainder = size % granularity;
    return remainder == 0 ? size : size + (granularity - remainder);
}

InstanceTable::InstanceTable(std::span<uint8_t> region) : region_(region) {
    assert(region_.size() >= kListBytes);
}

uint32_t InstanceTable::Load(size_t offset) const {
    const uint8_t* p = region_.data() + offset;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void InstanceTable::Store(size_t offset, uint32_t value) {
    uint8_t* p = region_.data() + offset;
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

void InstanceTable::Reset() {
    Store(kMarkerOffset, 1);
    Store(kCountOffset, 0);
    std::memset(region_.data() + kTableOffset, 0, kInstanceCapacity * 4);
}

uint32_t InstanceTable::StoredCount() const {
    return Load(kCountOffset);
}

uint32_t InstanceTable::Count() const {
    uint32_t stored = StoredCount();
    return stored < kInstanceCapacity ? stored : kInstanceCapacity;
}

uint32_t InstanceTable::At(uint32_t slot) const {
    assert(slot < kInstanceCapacity);
    return Load(kTableOffset + size_t{slot} * 4);
}

std::vector<uint32_t> InstanceTable::Entries() const {
    std::vector<uint32_t> entries(Count());
    for (uint32_t i = 0; i < entries.size(); ++i) entries[i] = At(i);
    return entries;
}

bool InstanceTable::Append(uint32_t id) {
    if (IsFull()) return false;
    uint32_t count = Count();
    Store(kTableOffset + size_t{count} * 4, id);
    Store(kCountOffset, count + 1);
    return true;
}

bool InstanceTable::Remove(uint32_t id) {
    uint32_t count = Count();
    uint32_t slot = 0;
    while (slot < count && At(slot) != id) ++slot;
    if (slot == count) return false;
    for (; slot + 1 < count; ++slot) Store(kTableOffset + size_t{slot} * 4, At(slot + 1));
    Store(kTableOffset + size_t{count - 1} * 4, 0);
    Store(kCountOffset, count - 1);
    return true;
}

}  // namespace qs
