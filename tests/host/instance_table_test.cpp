/*
 * Checks the table of instance numbers kept in a block of raw bytes: a marker word, a count word,
 * then 1000 slots of four bytes. The tests change it through InstanceTable and read the bytes back
 * directly, so they pin the layout as well as the behaviour. The fixture does not call Reset, so
 * each test does so before using the table.
 */
#include "instances/core/instance_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qs {
namespace {

// The list region as the product maps it: 64 KB, of which the table uses 4008.
class InstanceTableTest : public ::testing::Test {
  protected:
    // The 0xCD filling makes stray writes visible: a byte past the list that no longer holds it
    // was overwritten.
    std::vector<uint8_t> region = std::vector<uint8_t>(65536, 0xCD);
    // Works on the bytes of region itself, so it must be declared after region, which has to exist
    // first.
    InstanceTable table{region};

    uint32_t Word(size_t offset) const {
        // The top byte is cast to unsigned before its shift, since a value of 0x80 or more would
        // not fit a signed int.
        return region[offset] | region[offset + 1] << 8 | region[offset + 2] << 16 |
               static_cast<uint32_t>(region[offset + 3]) << 24;
    }
    void SetWord(size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) region[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
};

TEST_F(InstanceTableTest, ResetWritesMarkerCountAndZeroTableOnly) {
    table.Reset();
    EXPECT_EQ(Word(0), 1u);
    EXPECT_EQ(Word(4), 0u);
    // The slots start at byte 8, and 8 + 1000 * 4 gives the 4008 bytes of the list.
    for (size_t offset = 8; offset < kListBytes; offset += 4) ASSERT_EQ(Word(offset), 0u);
    EXPECT_EQ(region[kListBytes], 0xCD) << "the remainder of the region is not the list's";
}

TEST_F(InstanceTableTest, AppendsInOrderLittleEndian) {
    table.Reset();
    ASSERT_TRUE(table.Append(0x11223344));
    ASSERT_TRUE(table.Append(7));
    EXPECT_EQ(Word(4), 2u);
    EXPECT_EQ(region[8], 0x44);
    EXPECT_EQ(region[11], 0x11);
    EXPECT_EQ(table.Entries(), (std::vector<uint32_t>{0x11223344, 7}));
}

TEST_F(InstanceTableTest, CapacityIsOneThousand) {
    table.Reset();
    // Stops at 999 entries, so that the last free slot and the first refusal are checked apart.
    for (uint32_t id = 1; id < kInstanceCapacity; ++id) ASSERT_TRUE(table.Append(id));
    EXPECT_TRUE(table.Append(1000)) << "999 listed: one more fits";
    EXPECT_EQ(table.Count(), 1000u);
    EXPECT_FALSE(table.Append(1001));
    EXPECT_EQ(Word(4), 1000u);
    EXPECT_EQ(region[kListBytes], 0xCD);
}

TEST_F(InstanceTableTest, RemoveShiftsLaterEntriesAndClearsTheVacatedSlot) {
    struct Case {
        const char* name;
        std::vector<uint32_t> before;
        uint32_t remove;
        bool removed;
        std::vector<uint32_t> after;
    };
    const Case cases[] = {
        {"middle of three", {10, 20, 30}, 20, true, {10, 30}},
        {"first", {10, 20, 30}, 10, true, {20, 30}},
        {"last", {10, 20, 30}, 30, true, {10, 20}},
        {"listed twice: earlier occurrence first", {10, 20, 10}, 10, true, {20, 10}},
        {"not listed", {10, 20}, 30, false, {10, 20}},
        {"empty list", {}, 10, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.Reset();
        for (uint32_t id : c.before) table.Append(id);
        EXPECT_EQ(table.Remove(c.remove), c.removed);
        EXPECT_EQ(table.Entries(), c.after);
        // Slots past the remaining entries must be zero: removing 20 from 10, 20, 30 moves 30 into
        // the second slot and clears the third.
        for (size_t slot = c.after.size(); slot < kInstanceCapacity; ++slot) {
            ASSERT_EQ(Word(kTableOffset + slot * 4), 0u) << "slot " << slot;
        }
    }
}

TEST_F(InstanceTableTest, ACountBeyondTheTableNeverReachesPastIt) {
    // A faulty peer wrote counts the table cannot hold.
    for (uint32_t stored : {1001u, 5000u, 0x80000000u, 0xFFFFFFFFu}) {
        table.Reset();
        for (uint32_t id = 1; id <= kInstanceCapacity; ++id) table.Append(id);
        // Overwrites the count behind the table's back. StoredCount reports it raw, while Count
        // limits it to 1000, so Append sees a full table. Remove works from the limited count and
        // writes back 999.
        SetWord(kCountOffset, stored);
        EXPECT_EQ(table.StoredCount(), stored);
        EXPECT_EQ(table.Count(), kInstanceCapacity);
        EXPECT_EQ(table.Entries().size(), kInstanceCapacity);
        EXPECT_FALSE(table.Append(77)) << stored;
        EXPECT_TRUE(table.Remove(kInstanceCapacity)) << stored;
        EXPECT_EQ(Word(kCountOffset), kInstanceCapacity - 1) << "the count is repaired";
        EXPECT_EQ(region[kListBytes], 0xCD);
    }
}

TEST(RoundUpToGranularity, WholeMultiples) {
    // A size that is already a multiple stays as it is, and one byte more takes a whole further
    // step: 65537 becomes 131072.
    EXPECT_EQ(RoundUpToGranularity(4008, 65536), 65536u);
    EXPECT_EQ(RoundUpToGranularity(1024, 65536), 65536u);
    EXPECT_EQ(RoundUpToGranularity(65536, 65536), 65536u);
    EXPECT_EQ(RoundUpToGranularity(65537, 65536), 131072u);
    EXPECT_EQ(RoundUpToGranularity(4008, 4096), 4096u);
}

}  // namespace
}  // namespace qs
