#include "base/core/narrow_path.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// On a Windows without the UTF-8 code page, a path whose characters its code
// page lacks is taken in its short form, or not at all: never with the
// question marks that a lossy conversion puts in, which are wildcards.
TEST(ChooseNarrowPath, TheExactPathElseItsShortFormElseNothing) {
    int asked = 0;
    auto shortForm = [&](std::optional<std::string> form) {
        return [&asked, form]() -> std::optional<std::string> {
            ++asked;
            return form;
        };
    };
    EXPECT_EQ(ChooseNarrowPath("C:\\users\\ann\\Temp\\", shortForm("C:\\users\\ANN~1\\Temp\\")),
              "C:\\users\\ann\\Temp\\");
    EXPECT_EQ(asked, 0) << "the short form costs a call: only asked for when needed";
    EXPECT_EQ(ChooseNarrowPath(std::nullopt, shortForm("C:\\users\\2F9A~1\\Temp\\")),
              "C:\\users\\2F9A~1\\Temp\\");
    EXPECT_EQ(ChooseNarrowPath(std::nullopt, shortForm(std::nullopt)), std::nullopt);
    EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace qs
