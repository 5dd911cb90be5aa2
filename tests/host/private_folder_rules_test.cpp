#include "base/core/private_folder_rules.h"

#include <gtest/gtest.h>

#include "code_pages.h"
#include "uninstall/core/removal_command.h"

namespace qs {
namespace {

TEST(PrivateFolderName, IsThePrefixAndSixteenHexDigitsOfTheRandomNumber) {
    struct Case {
        uint64_t random;
        const char* name;
    };
    const Case cases[] = {
        {0, "uni0000000000000000.tmp"},
        {0x3FA4C2D9E0B71865u, "uni3FA4C2D9E0B71865.tmp"},
        {0xFFFFFFFFFFFFFFFFu, "uniFFFFFFFFFFFFFFFF.tmp"},
    };
    for (const Case& c : cases) {
        const std::string name = PrivateFolderName(kRemovalPrefix, c.random);
        EXPECT_EQ(name, c.name);
        // The copy finds its folder by that name again.
        EXPECT_EQ(OwnRemovalFolder("C:\\T\\" + name + "\\" + name, "C:\\T\\", test::SingleByte()),
                  "C:\\T\\" + name);
    }
}

// What Wine cannot show: it keeps a folder's rights as Unix modes, drops the
// label, and runs every program as the same administrator.
TEST(PrivateFolderRights, AnElevatedRunLetsNeitherTheUserNorLowerIntegrityWrite) {
    EXPECT_EQ(PrivateFolderRightsFor(true),
              (PrivateFolderRights{{Trustee::kSystem, Trustee::kAdministrators}, true}));
    EXPECT_EQ(
        PrivateFolderRightsFor(false),
        (PrivateFolderRights{{Trustee::kUser, Trustee::kSystem, Trustee::kAdministrators}, false}));
}

}  // namespace
}  // namespace qs
