/*
 * Checks the two text rules that recognise the product, by the title of a window and by the name
 * of a company.
 */
#include "instances/core/product_family.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// Only the beginning counts and nothing after it is looked at, so QuillshotX matches too.
TEST(IsMainWindowTitle, BeginsWithTheProductNameCaseSensitively) {
    struct Case {
        const char* title;
        bool matches;
    };
    const Case cases[] = {
        {"Quillshot", true},     {"Quillshot 6 - photo.png", true},
        {"QuillshotX", true},    {"quillshot 6", false},
        {"My Quillshot", false}, {" Quillshot", false},
        {"Quillsho", false},     {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(IsMainWindowTitle(c.title), c.matches);
    }
}

// Both the full company name and its first word are accepted, but not in lower case.
TEST(IsProductFamilyCompany, NamesTheMaker) {
    EXPECT_TRUE(IsProductFamilyCompany("Brackenfold Technology LLC"));
    EXPECT_TRUE(IsProductFamilyCompany("Brackenfold"));
    EXPECT_FALSE(IsProductFamilyCompany("brackenfold"));
    EXPECT_FALSE(IsProductFamilyCompany("Microsoft Corporation"));
    EXPECT_FALSE(IsProductFamilyCompany(""));
}

}  // namespace
}  // namespace qs
