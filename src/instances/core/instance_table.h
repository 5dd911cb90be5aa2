// The running-instance list as it lies in shared memory, shared byte for byte
// with the product:
//
//   offset 0     marker, written as 1 by the process that initialises the list
//   offset 4     entry count, 0 to 1000
//   offset 8     1000 slots of process IDs; slots from the count on hold 0
//
// All integers are unsigned 32-bit little-endian. InstanceTable works on a block
// of bytes (the mapped list region) and never touches anything outside the first
// kListBytes of it, whatever a peer has written into the count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qs {

constexpr uint32_t kInstanceCapacity = 1000;
constexpr size_t kMarkerOffset = 0;
constexpr size_t kCountOffset = 4;
constexpr size_t kTableOffset = 8;
constexpr size_t kListBytes = kTableOffset + kInstanceCapacity * 4;  // 4008

// Whole multiple of the allocation granularity that holds size bytes.
uint32_t RoundUpToGranularity(uint32_t size, uint32_t granularity);

class InstanceTable {
  public:
    // region must hold at least kListBytes bytes.
    explicit InstanceTable(std::span<uint8_t> region);

    // Marker 1, count 0, every slot 0.
    void Reset();

    // The count as stored, which a faulty peer may have set to anything.
    uint32_t StoredCount() const;

    // The number of slots in use: the stored count, but never more than the
    // table holds. Every operation below works within it.
    uint32_t Count() const;

    uint32_t At(uint32_t slot) const;
    std::vector<uint32_t> Entries() const;

    bool IsFull() const { return Count() >= kInstanceCapacity; }

    // Appends id after the listed entries. False, changing nothing, when full.
    bool Append(uint32_t id);

    // Removes the first entry equal to id, moving the later ones down and
    // clearing the vacated slot. False when id is not listed.
    bool Remove(uint32_t id);

  private:
    uint32_t Load(size_t offset) const;
    void Store(size_t offset, uint32_t value);

    std::span<uint8_t> region_;
};

}  // namespace qs
