/*
 * Feeds program images built in memory to ReadPeImage and checks what it reads and what it
 * refuses. MakePe turns a shape into bytes, and RangeOf presents them to the reader. The first
 * test varies machine, kind and version; the second damages one good image in several ways, to
 * tell damage that makes it no image from damage that only costs the version.
 */
#include "pack/core/pe_image.h"

#include <gtest/gtest.h>

#include "pe_builder.h"

namespace qs {
namespace {

using test::MakePe;
using test::PeShape;
using test::RangeOf;

TEST(ReadPeImage, ReadsMachineKindAndVersionAsSetupDoes) {
    struct Case {
        const char* what;
        PeShape shape;
        bool library;
        // Empty means that no version may be found, which is not the same as 0: version 0.9 is
        // read and has the major number 0.
        std::optional<uint32_t> major;  // of the version setup reads
    };
    const Case cases[] = {
        {"x86 program", {kMachineI386, false, ProductVersion{6, 30, 2, 0}}, false, 6},
        {"x64 library", {kMachineAmd64, true, ProductVersion{6, 1, 0, 0}}, true, 6},
        {"no version resource", {kMachineI386, false, std::nullopt}, false, std::nullopt},
        // The system looks for version resource 1 only.
        {"version under another ID",
         {kMachineI386, false, ProductVersion{6, 0, 0, 0}, 2},
         false,
         std::nullopt},
        {"version 0.9", {kMachineI386, false, ProductVersion{0, 9, 0, 0}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = MakePe(c.shape);
        std::optional<PeImage> image = ReadPeImage(RangeOf(bytes));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->machine, c.shape.machine);
        EXPECT_EQ(image->pe32Plus, c.shape.machine != kMachineI386);
        EXPECT_EQ(image->library, c.library);
        EXPECT_EQ(image->imageEnd, 0x400u);
        // An ASSERT, as the next line dereferences fileVersion whenever a major number is
        // expected.
        ASSERT_EQ(image->fileVersion.has_value(), c.major.has_value());
        if (c.major) EXPECT_EQ(image->fileVersion->major, *c.major);
    }
    std::optional<PeImage> image =
        ReadPeImage(RangeOf(MakePe({kMachineI386, false, ProductVersion{6, 30, 2, 7}})));
    ASSERT_TRUE(image && image->fileVersion);
    EXPECT_EQ(FormatVersion(*image->fileVersion), "6.30.02.07");
}

TEST(ReadPeImage, RefusesWhatIsNoImage) {
    const std::string good = MakePe({kMachineI386, false, ProductVersion{6, 0, 0, 0}});
    std::string badSignature = good;
    // The new header starts at 0x40 in these images, so this spoils the second letter of its "PE"
    // signature.
    badSignature[0x41] = 'X';
    std::string farHeader = good;
    // The field at 0x3C holds the offset of the PE header; this value points far past the end of
    // the bytes.
    test::Put(farHeader, 0x3C, 0x7FFFFFF0, 4);
    const std::string cases[] = {
        "",
        "MZ",
        "just some text that is no program at all, of some length to be read ..........",
        good.substr(0, 0x60),  // cut inside its headers
        badSignature,
        farHeader,
    };
    for (const std::string& bytes : cases)
        EXPECT_FALSE(ReadPeImage(RangeOf(bytes))) << bytes.size();
    // Cut inside its resources: still an image, without a version to read.
    std::string cut = good.substr(0, 0x250);
    std::optional<PeImage> image = ReadPeImage(RangeOf(cut));
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->fileVersion);
}

}  // namespace
}  // namespace qs
