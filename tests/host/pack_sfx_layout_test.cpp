#include "pack/core/sfx_layout.h"

#include <gtest/gtest.h>

#include "pack/core/package.h"
#include "pe_builder.h"

namespace qs {
namespace {

using namespace std::string_literals;

using test::MakePe;
using test::RangeOf;

// A single file as the tool writes it: stub, padding, cabinet, trailer.
std::string SingleFile(const std::string& stub, const std::string& cabinet) {
    SfxPayload payload;
    payload.offset = stub.size() + SfxPadding(stub.size(), cabinet.size());
    payload.size = cabinet.size();
    payload.crc = Crc32(0, cabinet.data(), cabinet.size());
    return stub + std::string(SfxPadding(stub.size(), cabinet.size()), '\0') + cabinet +
           EncodeSfxTrailer(payload);
}

TEST(Crc32, IsTheCrcOfZip) {
    EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
    uint32_t carried = Crc32(Crc32(0, "1234", 4), "56789", 5);
    EXPECT_EQ(carried, 0xCBF43926u);
    // Longer than the eight bytes taken at once, cut where the pieces of eight
    // do not fall on the cut.
    const std::string fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(Crc32(0, fox.data(), fox.size()), 0x414FA339u);
    for (size_t cut : {1u, 3u, 8u, 17u, 42u}) {
        EXPECT_EQ(Crc32(Crc32(0, fox.data(), cut), fox.data() + cut, fox.size() - cut), 0x414FA339u)
            << cut;
    }
}

TEST(FindSfxPayload, FindsTheCabinetOfAWholeFileOnly) {
    const std::string stub = MakePe({kMachineI386, false, std::nullopt});
    const std::string cabinet = "MSCF" + std::string(101, 'c');
    const std::string file = SingleFile(stub, cabinet);
    EXPECT_EQ(file.size() % 8, 0u);

    std::optional<SfxPayload> found = FindSfxPayload(RangeOf(file), file.size());
    ASSERT_TRUE(found);
    EXPECT_EQ(file.substr(found->offset, found->size), cabinet);
    EXPECT_EQ(found->crc, Crc32(0, cabinet.data(), cabinet.size()));

    // Signed afterwards: the certificate table follows the trailer, and the stub's
    // header points at it.
    std::string signedFile = file;
    test::Put(signedFile, 0x58 + 96 + 4 * 8, file.size(), 4);
    test::Put(signedFile, 0x58 + 96 + 4 * 8 + 4, 64, 4);
    signedFile += std::string(64, 's');
    found = FindSfxPayload(RangeOf(signedFile), signedFile.size());
    ASSERT_TRUE(found);
    EXPECT_EQ(signedFile.substr(found->offset, found->size), cabinet);

    std::string damagedTrailer = file;
    damagedTrailer[file.size() - 20] ^= 1;  // the cabinet's size
    const std::string broken[] = {
        stub,                              // no cabinet at all
        file.substr(0, file.size() - 1),   // cut short by a byte
        file.substr(0, file.size() - 40),  // cut inside the cabinet
        file + "appended",                 // something after the trailer
        damagedTrailer,
        SingleFile("not a program", cabinet),
    };
    for (const std::string& bytes : broken)
        EXPECT_FALSE(FindSfxPayload(RangeOf(bytes), bytes.size())) << bytes.size();
}

TEST(ArgumentsOf, KeepsTheArgumentsAsWritten) {
    struct Case {
        const char* commandLine;
        const char* arguments;
    };
    const Case cases[] = {
        {"qs630.exe", ""},
        {"qs630.exe -s", "-s"},
        {"\"C:\\Users\\Ann Lee\\Downloads\\qs630.exe\"  -s -instdir \"D:\\My Apps\"",
         "-s -instdir \"D:\\My Apps\""},
        {"\"C:\\unterminated -s", ""},
        {"qs630.exe\t-runafter ", "-runafter "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(ArgumentsOf(c.commandLine), c.arguments);
    }
}

// Setup runs in the package's folder: the stub hands it the log and the
// installation folder as meant from where the single file was started.
TEST(ArgumentsWithFullPaths, MakesRelativeLogAndInstallFoldersFull) {
    const auto full = [](const std::string& name) { return "C:\\Users\\Ann\\" + name; };
    struct Case {
        std::vector<std::string> args;
        std::optional<std::vector<std::string>> resolved;
    };
    const Case cases[] = {
        {{"q.exe", "-s"}, std::nullopt},
        {{"q.exe", "-LOG", "q.log", "-instdir", "Apps\\Q"},
         std::vector<std::string>{"q.exe", "-LOG", "C:\\Users\\Ann\\q.log", "-instdir",
                                  "C:\\Users\\Ann\\Apps\\Q"}},
        {{"q.exe", "-log", "C:\\Logs\\q.log", "-instdir", "D:\\Apps"}, std::nullopt},
        // "-instdir" is compared exactly, as setup compares it.
        {{"q.exe", "-INSTDIR", "Apps"}, std::nullopt},
        {{"q.exe", "-log"}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ArgumentsWithFullPaths(c.args, full), c.resolved);
}

// Whatever the arguments hold, the C runtime splits the joined line into them
// again (the rules of CommandLineToArgvW for arguments after the first).
TEST(JoinArguments, QuotesWhatTheRuntimeWouldSplitOrUnquote) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const Case cases[] = {
        {{"q.exe"}, ""},
        {{"q.exe", "-s", "-instdir", "D:\\My Apps"}, "-s -instdir \"D:\\My Apps\""},
        {{"q.exe", ""}, "\"\""},
        {{"q.exe", "C:\\path\\"}, "C:\\path\\"},
        {{"q.exe", "C:\\my path\\"}, "\"C:\\my path\\\\\""},
        {{"q.exe", "say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"q.exe", "a\\\"b"}, "\"a\\\\\\\"b\""},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinArguments(c.args), c.line) << c.line;
}

TEST(IsSafeCabinetName, UnpacksOnlyInsideItsFolder) {
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"setup.exe", true},
        {"help\\index.htm", true},
        {"..\\setup.exe", false},
        {"help\\..\\..\\x", false},
        {"\\Windows\\x.dll", false},
        {"C:\\x.dll", false},
        {"a.txt:stream", false},
        {"help\\", false},
        {"", false},
        {"a/b.txt", false},
        {"nul", false},
        {".\\a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSafeCabinetName(c.name, LeadBytes::SingleByte()), c.safe);
    }
    // In code page 932 a character may end in the byte of "\" or "|", and a
    // lead byte at the end is a character cut short.
    const LeadBytes shiftJis = LeadBytes::FromRanges({{0x81, 0x9F}, {0xE0, 0xFC}});
    EXPECT_TRUE(IsSafeCabinetName("help\\\x8B\x40\x94\x7C.htm", shiftJis));
    EXPECT_FALSE(IsSafeCabinetName("help\\\x8B\x40\x94\x7C.htm", LeadBytes::SingleByte()));
    EXPECT_FALSE(IsSafeCabinetName("help\\a\x81", shiftJis));
}

TEST(ReadScriptLines, NumbersThePiecesThatSetupReads) {
    const std::string longLine = "File Copy: " + std::string(520, 'a');
    const std::vector<ScriptLine> lines = ReadScriptLines("File Copy: a.dll\r\n" + longLine +
                                                          "\nMake Dir: x \r\n\x1A"
                                                          "File Copy: b");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "File Copy: a.dll");
    EXPECT_EQ(lines[1].number, 2);
    EXPECT_EQ(lines[1].text.size(), 511u);
    EXPECT_TRUE(lines[2].continuation);
    EXPECT_EQ(lines[2].number, 2);
    EXPECT_EQ(lines[2].fileLineLength, 531u);
    EXPECT_EQ(lines[3].text, "Make Dir: x");
    EXPECT_EQ(lines[3].number, 3);

    const std::vector<ScriptByte> hidden = FindHiddenBytes("a\0b\r\nc\rd\r\ne\r\r\n\x1A\n\nx"s);
    ASSERT_EQ(hidden.size(), 3u);
    EXPECT_EQ(hidden[0].kind, ScriptByte::Kind::Nul);
    EXPECT_EQ(hidden[1].kind, ScriptByte::Kind::LoneCr);
    EXPECT_EQ(hidden[1].line, 2);
    EXPECT_EQ(hidden[2].kind, ScriptByte::Kind::CtrlZ);
    EXPECT_EQ(hidden[2].line, 4);
    EXPECT_EQ(hidden[2].linesAfter, 1);
}

}  // namespace
}  // namespace qs
