// The manifests that publish the single file in winget's repository: the
// schema's rules they keep, and the digest that winget checks the download by.
#include <gtest/gtest.h>

#include "pack/core/sha256.h"
#include "pack/core/winget_manifest.h"

namespace qs {
namespace {

// Gives the digest of a text added in one call, as the reference for the piecewise case below.
std::string Digest(const std::string& text) {
    Sha256 sha;
    sha.Add(text.data(), text.size());
    return sha.HexDigest();
}

// The long message has 56 bytes. With the one byte that starts the padding and the 8 bytes of the
// length that makes 65, one more than a block of 64, so a second block is needed. The digests are
// expected in upper-case hex.
TEST(Sha256, GivesTheStandardsDigests) {
    EXPECT_EQ(Digest(""), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
    EXPECT_EQ(Digest("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    // Two blocks, and a length that ends right where the padding must start a
    // block of its own.
    EXPECT_EQ(Digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1");
    // Added in pieces, the same.
    Sha256 pieces;
    // One byte for each call, so the hash must carry a partly filled block from one Add to the
    // next.
    for (char c : std::string("abc")) pieces.Add(&c, 1);
    EXPECT_EQ(pieces.HexDigest(), Digest("abc"));
}

// A package that breaks no rule, which the tests then change in one place. Its digest is 64
// letters A, which have the right form without being the digest of anything here.
WingetPackage Sound() {
    WingetPackage package;
    package.identifier = "Brackenfold.Quillshot6";
    package.version = "6.30.02";
    package.name = "Quillshot 6";
    package.publisher = "Brackenfold Technology LLC";
    package.publisherUrl = "https://www.brackenfold.com";
    package.license = "Proprietary";
    package.shortDescription = "An image editor";
    package.installerUrl = "https://downloads.brackenfold.com/Quillshot630.exe";
    package.installerSha256 = std::string(64, 'A');
    package.productCode = "Quillshot 6";
    package.defaultInstallLocation = "%ProgramFiles(x86)%\\Quillshot 6";
    return package;
}

TEST(WingetRuleBreaches, KeepsTheSchemasPatternsAndLengths) {
    EXPECT_TRUE(WingetRuleBreaches(Sound()).empty());
    struct Case {
        const char* what;
        void (*change)(WingetPackage&);
    };
    const Case cases[] = {
        {"one part", [](WingetPackage& p) { p.identifier = "Quillshot6"; }},
        {"nine parts", [](WingetPackage& p) { p.identifier = "a.b.c.d.e.f.g.h.i"; }},
        {"a blank", [](WingetPackage& p) { p.identifier = "Brackenfold.Quill shot"; }},
        {"an empty part", [](WingetPackage& p) { p.identifier = "Brackenfold..Q"; }},
        {"a part of 33", [](WingetPackage& p) { p.identifier = "B." + std::string(33, 'q'); }},
        {"a colon", [](WingetPackage& p) { p.identifier = "Brackenfold.Q:6"; }},
        {"a version with a slash", [](WingetPackage& p) { p.version = "6/30"; }},
        {"no license", [](WingetPackage& p) { p.license = ""; }},
        {"a license of 2", [](WingetPackage& p) { p.license = "MI"; }},
        {"a description of 257",
         [](WingetPackage& p) { p.shortDescription = std::string(257, 'x'); }},
        {"a description of no UTF-8", [](WingetPackage& p) { p.shortDescription = "caf\xE9!"; }},
        {"an overlong slash", [](WingetPackage& p) { p.shortDescription = "a \xC0\xAF b"; }},
        {"a surrogate", [](WingetPackage& p) { p.shortDescription = "a \xED\xA0\x80 b"; }},
        {"beyond U+10FFFF", [](WingetPackage& p) { p.license = "a \xF4\x90\x80\x80 b"; }},
        {"a character cut short", [](WingetPackage& p) { p.license = "abc\xE2\x80"; }},
        {"an address of ftp", [](WingetPackage& p) { p.installerUrl = "ftp://x/q.exe"; }},
        {"a digest of 63", [](WingetPackage& p) { p.installerSha256 = std::string(63, 'A'); }},
        {"a digest of no hex", [](WingetPackage& p) { p.installerSha256 = std::string(64, 'G'); }},
    };
    for (const Case& c : cases) {
        WingetPackage package = Sound();
        c.change(package);
        EXPECT_EQ(WingetRuleBreaches(package).size(), 1u) << c.what;
    }
    // Lengths are counted in characters: 256 of them in UTF-8 is no breach.
    WingetPackage package = Sound();
    package.shortDescription.clear();
    for (int i = 0; i < 256; ++i) package.shortDescription += "\xC3\xA9";
    EXPECT_TRUE(WingetRuleBreaches(package).empty());
}

TEST(WingetManifests, AreThreeFilesOfOnePackageWithTheTextsQuotedAsYaml) {
    WingetPackage package = Sound();
    package.license = "Brackenfold's \"own\" licence:\n see https://x#y";
    const std::vector<ManifestFile> manifests = WingetManifests(package);
    ASSERT_EQ(manifests.size(), 3u);
    EXPECT_EQ(manifests[0].name, "Brackenfold.Quillshot6.yaml");
    EXPECT_EQ(manifests[1].name, "Brackenfold.Quillshot6.locale.en-US.yaml");
    EXPECT_EQ(manifests[2].name, "Brackenfold.Quillshot6.installer.yaml");
    for (const ManifestFile& manifest : manifests) {
        EXPECT_NE(manifest.text.find("PackageIdentifier: \"Brackenfold.Quillshot6\"\n"),
                  std::string::npos);
        EXPECT_NE(manifest.text.find("\nManifestVersion: 1.10.0\n"), std::string::npos);
    }
    EXPECT_NE(manifests[1].text.find(
                  "License: \"Brackenfold's \\\"own\\\" licence:\\n see https://x#y\"\n"),
              std::string::npos);
}

// What a YAML reader reads back as the text given: every character that YAML's
// printable set leaves out, or that a reader takes for a line break, escaped.
TEST(YamlQuoted, EscapesWhatYamlDoesNotCarryRaw) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    const Case cases[] = {
        {"C:\\Q\t\x01", "\"C:\\\\Q\\t\\x01\""},
        {"\r\n\x1B\x7F", "\"\\r\\n\\x1B\\x7F\""},
        // C1 controls, and NEL, which a reader of YAML 1.1 folds into a blank.
        {"\xC2\x80\xC2\x9F", "\"\\x80\\x9F\""},
        {"a\xC2\x85"
         "b",
         "\"a\\Nb\""},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\"\\L\\P\""},
        {"\xEF\xBB\xBF\xEF\xBF\xBE\xEF\xBF\xBF", "\"\\uFEFF\\uFFFE\\uFFFF\""},
        // Printable characters beyond ASCII stay as they are.
        {"\xC2\xA0\xC3\xA9\xEF\xBF\xBD\xF0\x9F\x96\xBC",
         "\"\xC2\xA0\xC3\xA9\xEF\xBF\xBD\xF0\x9F\x96\xBC\""},
        // A byte that is no UTF-8 is no character either.
        {"caf\xE9", "\"caf\\uFFFD\""},
        {"\xED\xA0\x80", "\"\\uFFFD\\uFFFD\\uFFFD\""},
    };
    for (const Case& c : cases) EXPECT_EQ(YamlQuoted(c.text), c.quoted) << c.text;
}

}  // namespace
}  // namespace qs
