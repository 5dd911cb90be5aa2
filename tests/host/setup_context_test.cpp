/*
 * Checks the single number by which versions are compared, their printed form, and the values a
 * new SetupContext starts with.
 */
#include "base/core/setup_context.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(VersionKey, EachPartOutweighsTheLowerOnesBelowOneHundred) {
    struct Case {
        ProductVersion lower, higher;
    };
    const Case cases[] = {
        {{6, 1, 2, 2}, {6, 1, 2, 3}},
        {{6, 1, 2, 3}, {6, 1, 3, 0}},
        {{6, 9, 99, 99}, {6, 10, 0, 0}},
        {{5, 99, 99, 99}, {6, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_LT(VersionKey(c.lower), VersionKey(c.higher))
            << FormatVersion(c.lower) << " < " << FormatVersion(c.higher);
    }
}

TEST(VersionKey, IsUnsignedAndOverlapsFromOneHundredOn) {
    // A major version counts 1,000,000 and a minor one 10,000, so 5.100 gives 5,000,000 +
    // 1,000,000, the same key as 6.0.
    EXPECT_EQ(VersionKey({5, 100, 0, 0}), VersionKey({6, 0, 0, 0}));
    EXPECT_EQ(VersionKey({}), 0u);
    // 65535 million does not fit 32 bits: the key wraps, as it always has, to
    // 65,535,000,000 less 15 times 2^32.
    EXPECT_EQ(VersionKey({65535, 0, 0, 0}), 1110490560u);
    // 4000 million is above 2^31, so a signed key would turn negative and sort below 2000 million.
    EXPECT_GT(VersionKey({4000, 0, 0, 0}), VersionKey({2000, 0, 0, 0}));
}

// The major part is not padded, and a part of three digits such as 123 keeps them all.
TEST(FormatVersion, PadsToTwoDigitsWithoutCutting) {
    EXPECT_EQ(FormatVersion({6, 1, 0, 0}), "6.01.00.00");
    EXPECT_EQ(FormatVersion({6, 0, 9, 0}), "6.00.09.00");
    EXPECT_EQ(FormatVersion({6, 70, 123, 5}), "6.70.123.05");
}

// The desktop icon is the one choice that has to be switched off; the others wait to be switched
// on.
TEST(SetupContext, StartsWithOnlyTheDesktopIcon) {
    SetupContext setup;
    EXPECT_TRUE(setup.desktopIcon);
    EXPECT_FALSE(setup.silent || setup.freshInstall || setup.upgradeFromOlder || setup.runAfter ||
                 setup.allUsers || setup.autoStart);
    EXPECT_TRUE(setup.installFolder.empty() && setup.sourceFolder.empty() &&
                setup.programGroup.empty());
    EXPECT_EQ(VersionKey(setup.productVersion), 0u);
}

}  // namespace
}  // namespace qs
