// The welcome page's version line and the agreement page's text.
#include <algorithm>

#include "base/core/maker_site.h"
#include "base/win32/setup_globals.h"
#include "wizard/core/wizard_ids.h"
#include "wizard/win32/agreement_dlg.h"
#include "wizard/win32/setup_dlg.h"
#include "wizard/wizard_harness.h"

namespace qs::test {
namespace {

struct VersionCase {
    ProductVersion version;
    const char* firstLine;
};

class VersionLineTest : public WizardTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionLineTest, ShowsTheVersionWithBetaOnlyForARevision) {
    // SetUp has already put 6.70.02 into g_setup, so the case's version must replace it before
    // Start sets the frame running.
    g_setup.productVersion = GetParam().version;
    Start();
    ASSERT_EQ(PageName(), "welcome");
    std::string text = Text(PageItem(IDC_VERSION));
    EXPECT_EQ(text.substr(0, text.find('\n')), GetParam().firstLine);
    // The maker's notice follows on two lines of its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

// The second and third numbers are padded to two digits but not cut: {6, 5, 123, 0} reads
// 6.05.123. A fourth number of 3 adds "Beta 3"; zero leaves just the blank after the version, and
// that blank is compared too.
INSTANTIATE_TEST_SUITE_P(Versions, VersionLineTest,
                         testing::Values(VersionCase{{6, 70, 2, 0}, "Quillshot ver. 6.70.02 "},
                                         VersionCase{{6, 70, 2, 3},
                                                     "Quillshot ver. 6.70.02 Beta 3"},
                                         VersionCase{{6, 5, 123, 0}, "Quillshot ver. 6.05.123 "}));

TEST_F(WizardTest, WelcomePageShowsTheMakersAddress) {
    Start();
    HWND address = nullptr;
    // The control is found by its text among the page's direct children, so the test needs no id
    // for it; hidden ones do not count.
    for (HWND child = GetWindow(Page(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (Text(child) == QS_MAKER_SITE && Visible(child)) address = child;
    }
    ASSERT_NE(address, nullptr);
    // An address may hold an "&", which is no mnemonic.
    EXPECT_NE(GetWindowLongA(address, GWL_STYLE) & SS_NOPREFIX, 0);
}

class AgreementTest : public WizardTest {
  protected:
    std::string Agreement() const { return packageFolder_ + "\\agreement.txt"; }
    // Opens the agreement page and returns the text it shows.
    std::string OpenAgreement() {
        // Works from the welcome page only, as one click must lead to the agreement. Click returns
        // after the frame has handled it, so the page can be read at once.
        Click(IDOK);
        EXPECT_EQ(PageName(), "agreement");
        return Text(PageItem(IDC_AGREEMENT));
    }
};

TEST_F(AgreementTest, ShowsTheFileByteForByteFromItsFirstLineWithNothingSelected) {
    // The blanks after \xE9 and \xA9 end the hex escapes, which would otherwise take in following
    // hex digits. Both bytes mean the same character in Latin-1 and code page 1252, so FromLatin1
    // suits the expectation.
    std::string content = "LICENCE AGREEMENT\r\n\r\nCaf\xE9 \xA9 2024\r\n";
    for (int i = 0; i < 200; ++i) content += "Line " + std::to_string(i) + " of the terms.\r\n";
    WriteFile(Agreement(), content);
    Start();
    EXPECT_EQ(OpenAgreement(), FromLatin1(content)) << "the file is in code page 1252";
    HWND text = PageItem(IDC_AGREEMENT);
    DWORD start = 0, end = 0;
    SendMessageA(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, end) << "nothing selected";
    EXPECT_EQ(SendMessageA(text, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_NE(GetWindowLongA(text, GWL_STYLE) & ES_READONLY, 0);
    EXPECT_NE(Focus(), text) << "no control of the page takes the focus";
}

class UnreadableAgreementTest : public AgreementTest,
                                public testing::WithParamInterface<std::string> {};

TEST_P(UnreadableAgreementTest, LeavesTheBoxEmptyAndYesStillMovesOn) {
    // "missing" matches neither branch, so no agreement.txt exists; "folder" puts a directory
    // where the file would be.
    if (GetParam() == "empty")
        WriteFile(Agreement(), "");
    else if (GetParam() == "folder")
        CreateDirectoryA(Agreement().c_str(), nullptr);
    Start();
    EXPECT_EQ(OpenAgreement(), "");
    Click(IDOK);
    EXPECT_EQ(PageName(), "folder");
    EXPECT_TRUE(Shown().empty()) << "no message";
}

INSTANTIATE_TEST_SUITE_P(Agreement, UnreadableAgreementTest,
                         testing::Values("missing", "empty", "folder"));

// Setup started from a console elsewhere, or from a shortcut that starts it in
// another folder, still shows the package's agreement.
TEST_F(AgreementTest, IsReadFromThePackageWhateverTheCurrentFolder) {
    WriteFile(Agreement(), "The package's terms");
    ScratchFolder elsewhere;
    Start();
    // The order matters: the first pass writes the rival file that the second deletes. Each pass
    // ends on the welcome page, where OpenAgreement has to begin.
    for (bool hasItsOwn : {true, false}) {
        SCOPED_TRACE(hasItsOwn ? "another agreement there" : "none there");
        if (hasItsOwn)
            WriteFile(elsewhere / "agreement.txt", "Someone else's terms");
        else
            DeleteFileA((elsewhere / "agreement.txt").c_str());
        // The current folder belongs to the whole process, so setting it here changes it for the
        // wizard's thread too.
        ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.Path().c_str()));
        EXPECT_EQ(OpenAgreement(), "The package's terms");
        SetCurrentDirectoryA(packageFolder_.c_str());  // so that the scratch folder can go
        Click(IDC_BACK);
    }
}

TEST_F(AgreementTest, ReloadsTheFileOnReturn) {
    WriteFile(Agreement(), "First terms");
    Start();
    EXPECT_EQ(OpenAgreement(), "First terms");
    Click(IDC_BACK);
    WriteFile(Agreement(), "Second terms");
    EXPECT_EQ(OpenAgreement(), "Second terms");
}

TEST_F(AgreementTest, ShowsSeveralHundredKilobytesWholeAndAnOversizedFileUpToTheLimit) {
    // With its line break a line is 80 bytes, so 300 * 1024 bytes hold exactly 3840 lines.
    std::string line(78, 'x');
    line += "\r\n";
    struct Case {
        size_t size;
        size_t shown;
    };
    const Case cases[] = {
        {300 * 1024, 300 * 1024},
        {kMaxAgreementBytes, kMaxAgreementBytes},
        {kMaxAgreementBytes + 4096, kMaxAgreementBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string content;
        while (content.size() < c.size) content += line;
        // The loop may overshoot by up to 79 bytes; the cut gives the exact size, which the cases
        // at and beyond the limit rely on.
        content.resize(c.size);
        WriteFile(Agreement(), content);
        EXPECT_EQ(ReadAgreement(Agreement().c_str()), content.substr(0, c.shown));
    }
    // The page shows what was read, whole.
    Start();
    // The file left by the last case is 4096 bytes over the limit, so the page has to stop at
    // kMaxAgreementBytes.
    std::string shown = OpenAgreement();
    EXPECT_EQ(shown.size(), kMaxAgreementBytes);
}

TEST_F(AgreementTest, AFileLockedByAnotherProgramReadsAsEmpty) {
    WriteFile(Agreement(), "Terms");
    // A share mode of 0 refuses every other open while this handle lives, even from the same
    // process, so no second program is needed.
    UniqueFile locked(
        CreateFileA(Agreement().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked);
    EXPECT_EQ(ReadAgreement(Agreement().c_str()), "");
    locked.Reset();
    EXPECT_EQ(ReadAgreement(Agreement().c_str()), "Terms");  // control: readable again
}

}  // namespace
}  // namespace qs::test
