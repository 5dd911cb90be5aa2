// The real program started from a package folder: a damaged package (one whose
// script installs no product or no uninstaller among them) is refused silent or
// not, with the maker's home page opened through the shell and exit status 1,
// before anything is installed; a sound one goes on to the wizard or, silent, to
// the installation and the product's start. The recorder stands in for the browser and the
// product.
#include <gtest/gtest.h>

#include "base/core/maker_site.h"
#include "base/win32/registry.h"
#include "support/recording.h"
#include "setup/win32/discovery.h"
#include "support/registry_sandbox.h"
#include "support/shared_list.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

const std::string kDamaged =
    "This setup files are damaged, installation aborted.\n\nPlease download the product again "
    "from " QS_MAKER_SITE " and re-try the setup.";
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillshot 6";

class SetupProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(SharedListExists());
        // The program sees this prefix's registry: no installation may be there.
        ASSERT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kProductKey));
        ASSERT_TRUE(CreateDirectoryA(package.c_str(), nullptr));
        ASSERT_TRUE(
            CopyFileA(BuildPath("setup.exe").c_str(), (package + "\\setup.exe").c_str(), FALSE));
    }

    // The product's executable copied from `exe` ("" for none), and the script
    // (none when not given).
    void MakePackage(const std::string& exe, const std::optional<std::string>& script = kWhole) {
        DeleteFileA((package + "\\Qshot6.exe").c_str());
        DeleteFileA((package + "\\QshUnInst.log").c_str());
        if (!exe.empty()) {
            ASSERT_TRUE(CopyFileA(exe.c_str(), (package + "\\Qshot6.exe").c_str(), FALSE)) << exe;
        }
        if (script) WriteFile(package + "\\QshUnInst.log", *script);
    }

    // A script that installs the product and the uninstaller.
    static constexpr char kWhole[] =
        "File Copy: Qshot6.exe\r\nFile Copy: setup.exe > QshUnInst.exe\r\n";

    ChildProcess StartSetup(const std::vector<std::string>& args) {
        DeleteFileA(record.c_str());
        return ChildProcess::Start(package + "\\setup.exe", args, package);
    }

    // What an installation into `folder` registers is taken out of the prefix
    // again, and nothing else.
    static void ForgetInstallationIn(const std::string& folder) {
        if (GetRegString(HKEY_LOCAL_MACHINE, kProductKey, "Path") != folder) return;
        DeleteRegKey(HKEY_LOCAL_MACHINE, kProductKey);
        DeleteRegKey(HKEY_LOCAL_MACHINE, kProductAppPathKey);
        DeleteRegKey(HKEY_LOCAL_MACHINE, kUninstallKey);
    }

    ScratchFolder scratch;
    const std::string package = scratch / "package";
    const std::string record = scratch / "record.txt";
    RecordingUrlHandler browser{record};
};

TEST_F(SetupProcessTest, DamagedPackageIsRefusedWithTheHomePageAndExitStatusOne) {
    struct Case {
        const char* what;
        std::string exe;
        std::optional<std::string> script;
        bool silent;
    };
    const std::string product = StandInPath();
    const Case cases[] = {
        {"no install script", product, std::nullopt, false},
        {"no install script, silent", product, std::nullopt, true},
        {"no version information", BuildPath("fixtures/helper.exe"), kWhole, false},
        {"no version information, silent", BuildPath("fixtures/helper.exe"), kWhole, true},
        {"major part 0", BuildPath("fixtures/Qshot6-0.9.0.0/Qshot6.exe"), kWhole, false},
        {"no product at all, silent", "", kWhole, true},
        // Users could neither remove such an installation nor start its product.
        {"no uninstaller line, silent", product, "File Copy: Qshot6.exe\r\n", true},
        {"no product line, silent", product, "File Copy: setup.exe > QshUnInst.exe\r\n", true},
        // Lone CR ends: setup reads the whole script as one line of no kind.
        {"lines ended with CR alone, silent", product,
         "# Quillshot 6.31\rFile Copy: Qshot6.exe\rFile Copy: setup.exe > QshUnInst.exe\r", true},
    };
    // This process holds the instance list, so that it shows whether setup left it.
    SharedList list = SharedList::Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakePackage(c.exe, c.script);
        ChildProcess setup =
            StartSetup(c.silent ? std::vector<std::string>{"-s"} : std::vector<std::string>{});
        std::optional<ShownMessageBox> box = WaitForMessageBox(setup);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->caption, "Quillshot Setup");
        EXPECT_EQ(box->text, kDamaged);
        EXPECT_EQ(box->buttons, std::vector<std::string>{"OK"});
        Answer(*box, IDOK);
        EXPECT_EQ(setup.Wait(), 1u);

        std::vector<RecordedStart> starts = WaitForStarts(record, 1);
        ASSERT_EQ(starts.size(), 1u) << c.what;
        EXPECT_EQ(starts[0].args, std::vector<std::string>{QS_MAKER_SITE}) << c.what;
        ASSERT_TRUE(list.Entries().empty()) << c.what << ": setup left the list as it ended";
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kProductKey))
            << c.what << ": nothing is registered";
    }
}

TEST_F(SetupProcessTest, SilentSetupFromASoundPackageInstallsAndStartsTheProduct) {
    // The product installed last is the recorder, in a folder with a blank beside
    // a planted program that an unquoted start would run instead.
    MakePackage(StandInPath(), std::string(kWhole) + "File Copy: recorder.exe > Qshot6.exe\r\n");
    ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), (package + "\\recorder.exe").c_str(), FALSE));
    const std::string folder = scratch / "Quill shot";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), (scratch / "Quill.exe").c_str(), FALSE));

    ChildProcess setup = StartSetup({"-s", "-runafter", "-instdir", folder + "\\"});
    EXPECT_FALSE(WaitForMessageBox(setup)) << "a silent setup asks nothing";
    EXPECT_EQ(setup.Wait(), 0u);
    std::vector<RecordedStart> starts = WaitForStarts(record, 1);
    ForgetInstallationIn(folder);
    ASSERT_EQ(starts.size(), 1u) << "the product, and no page";
    EXPECT_EQ(starts[0].program, folder + "\\Qshot6.exe");
    EXPECT_EQ(starts[0].folder, folder);
    EXPECT_EQ(starts[0].commandLine, "\"" + folder + "\\Qshot6.exe\"");
}

// A script line whose file the package lacks: the installation is incomplete,
// and setup says so in its exit status, as deployment tools read it.
TEST_F(SetupProcessTest, SilentSetupThatCannotPlaceEverythingEndsWith1603) {
    MakePackage(StandInPath(), std::string(kWhole) + "File Copy: missing.txt\r\n");
    const std::string folder = scratch / "Quillshot 6";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));

    ChildProcess setup = StartSetup({"-s", "-instdir", folder});
    EXPECT_FALSE(WaitForMessageBox(setup)) << "a silent setup asks nothing";
    EXPECT_EQ(setup.Wait(), 1603u);
    ForgetInstallationIn(folder);
    EXPECT_TRUE(FileExists(folder + "\\Qshot6.exe")) << "the rest is placed";
}

TEST_F(SetupProcessTest, SetupFromASoundPackageGoesOnToTheWizard) {
    MakePackage(StandInPath());
    ChildProcess setup = StartSetup({});
    // The first window that setup shows is the wizard's welcome page, not a
    // refusal.
    std::optional<ShownMessageBox> wizard = WaitForMessageBox(setup);
    ASSERT_TRUE(wizard) << "setup showed no window";
    EXPECT_EQ(wizard->caption, "Quillshot Setup");
    EXPECT_EQ(wizard->buttons, (std::vector<std::string>{"&Next >", "Cancel"}));
    EXPECT_TRUE(setup.Running()) << "the wizard waits for the user";
    setup.Kill();
    EXPECT_TRUE(ReadStarts(record).empty()) << "nothing is opened before the installation";
}

}  // namespace
}  // namespace qs::test
