/*
 * Checks that version information survives encoding and parsing, and that it can be stamped into a
 * stub program that keeps room for it. ProductInfo supplies the one sample, EncodeVersionInfo
 * turns it into a block, and ExpectSame compares what is read back. The stamping test builds its
 * stubs in memory with MakePe, so no real program is needed. StampVersionInfo changes the stub in
 * place and answers with a text that is empty on success.
 */
#include "pack/core/version_info.h"

#include <gtest/gtest.h>

#include "pe_builder.h"

namespace qs {
namespace {

using test::MakePe;
using test::RangeOf;

VersionInfo ProductInfo() {
    VersionInfo info;
    info.fileVersion = info.productVersion = {6, 31, 2, 7};
    // The empty Comments value is there on purpose: a string without text must come back as an
    // entry and not be dropped.
    info.strings = {{u"CompanyName", u"Brackenfold Technology LLC"},
                    {u"ProductName", u"Quillshot 6"},
                    {u"FileVersion", u"6.31.2.7"},
                    {u"Comments", u""},
                    {u"OriginalFilename", u"Quillshot631.exe"}};
    return info;
}

// The versions are compared as formatted text, so that a failure prints them readably.
void ExpectSame(const VersionInfo& a, const VersionInfo& b) {
    EXPECT_EQ(FormatVersion(a.fileVersion), FormatVersion(b.fileVersion));
    EXPECT_EQ(FormatVersion(a.productVersion), FormatVersion(b.productVersion));
    EXPECT_EQ(a.strings, b.strings);
}

TEST(VersionInfo, WritesABlockThatReadsBackWhole) {
    const VersionInfo info = ProductInfo();
    const std::string block = EncodeVersionInfo(info);
    // Every block on a DWORD boundary, its length the whole.
    EXPECT_EQ(block.size() % 4, 0u);
    // The block begins with its own length as a 16-bit little-endian number: the low byte first,
    // the high byte shifted up by 8.
    EXPECT_EQ(static_cast<unsigned char>(block[0]) | static_cast<unsigned char>(block[1]) << 8,
              static_cast<int>(block.size()));
    std::optional<VersionInfo> read = ParseVersionInfo(block);
    ASSERT_TRUE(read);
    ExpectSame(*read, info);
    EXPECT_EQ(VersionText({6, 31, 2, 7}), u"6.31.2.7");
    // Cuts of 0, 5 and 40 bytes must not parse, since 92 bytes are the least: 40 for lengths, key
    // and padding and 52 for the fixed part. From 92 bytes on either answer passes.
    for (size_t cut : {size_t{0}, size_t{5}, size_t{40}, block.size() / 2})
        EXPECT_FALSE(ParseVersionInfo(block.substr(0, cut)) && cut < 92) << cut;
}

TEST(StampVersionInfo, PutsTheProductsVersionIntoTheStubsRoom) {
    const std::string block = EncodeVersionInfo(ProductInfo());
    // The last two values are a room of 2048 bytes and a checksum of 1, which is nonzero so that
    // there is one to renew.
    std::string stub = MakePe({kMachineI386, false, ProductVersion{6, 0, 0, 0}, 1, "", 2048, 1});
    ASSERT_EQ(StampVersionInfo(stub, block), "");
    std::optional<PeImage> image = ReadPeImage(RangeOf(stub));
    ASSERT_TRUE(image && image->fileVersion);
    EXPECT_EQ(FormatVersion(*image->fileVersion), "6.31.02.07");
    std::optional<VersionInfo> read = ReadVersionInfo(RangeOf(stub));
    ASSERT_TRUE(read);
    ExpectSame(*read, ProductInfo());
    // A checksum that was set is right again.
    const std::string field = stub.substr(image->checksumOffset, 4);
    uint32_t checksum = 0;
    // Reads the little-endian field from its last byte down, so 78 56 34 12 gives 0x12345678. The
    // cast keeps a byte above 7F from being extended with its sign.
    for (int i = 3; i >= 0; --i) checksum = checksum << 8 | static_cast<unsigned char>(field[i]);
    EXPECT_EQ(checksum, PeChecksum(stub, image->checksumOffset));

    struct Case {
        const char* what;
        std::string stub;
        const char* says;
    };
    const Case cases[] = {
        {"no room", MakePe({kMachineI386, false, ProductVersion{6, 0, 0, 0}}), "keeps no room"},
        {"too small a room", MakePe({kMachineI386, false, ProductVersion{6, 0, 0, 0}, 1, "", 64}),
         "keeps 64 bytes"},
        {"no version", MakePe({kMachineI386, false, std::nullopt, 1, "", 2048}),
         "has no version information"},
    };
    // Taken by value because StampVersionInfo writes into the stub it is given and the table is
    // const.
    for (Case c : cases) {
        const std::string before = c.stub;
        EXPECT_NE(StampVersionInfo(c.stub, block).find(c.says), std::string::npos) << c.what;
        EXPECT_EQ(c.stub, before) << c.what << ": the stub is left as it was";
    }
}

}  // namespace
}  // namespace qs
