// Opening a page and starting the product for real: through the shell's handler
// of https addresses and CreateProcess, or through the desktop's shell as the
// signed-in user, with the recorder fixture standing in for the browser and for
// the product.
#include "setup/win32/shell_launch.h"

#include <gtest/gtest.h>

#include "base/win32/effects.h"
#include "base/core/maker_site.h"
#include "base/win32/ansi_code_page.h"
#include "setup/core/product_start.h"
#include "setup/core/web_pages.h"
#include "support/recording.h"

// Not in the compiler's headers; user32 has it.
extern "C" __declspec(dllimport) BOOL WINAPI SetShellWindow(HWND window);

namespace qs::test {
namespace {

// For the life of the object a window of this test is the desktop's shell
// window, where an elevated setup would find Explorer's. Destroying it leaves
// the desktop without one again.
class ShellWindowStandIn {
  public:
    ShellWindowStandIn()
        : window_(CreateWindowA("STATIC", "shell", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr)) {
        if (window_ != nullptr) set_ = SetShellWindow(window_) && GetShellWindow() == window_;
    }
    ~ShellWindowStandIn() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    ShellWindowStandIn(const ShellWindowStandIn&) = delete;
    ShellWindowStandIn& operator=(const ShellWindowStandIn&) = delete;

    bool Set() const { return set_; }

  private:
    HWND window_;
    bool set_ = false;
};

bool RunsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    bool elevated =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
        elevation.TokenIsElevated;
    CloseHandle(token);
    return elevated;
}

// The way each effect would take, as its seam sees it: as the user only while
// the elevated process finds a shell to ask.
TEST(LaunchRoute, AsTheUserOnlyWhenElevatedWithADesktopShell) {
    ASSERT_TRUE(RunsElevated()) << "this Wine gives every process an elevated token";
    std::vector<LaunchRoute> routes;
    const EffectsForTesting effects({
        .openAddress =
            [&](const std::string&, LaunchRoute route) {
                routes.push_back(route);
                return true;
            },
        .startProgram =
            [&](const ProgramStart&, LaunchRoute route) {
                routes.push_back(route);
                return true;
            },
    });
    auto both = [&] {
        routes.clear();
        EXPECT_TRUE(OpenAddress(MakerHomePage()));
        EXPECT_TRUE(StartProgram(ProductStart("C:\\Q", AnsiLeadBytes())));
        return routes;
    };
    using Routes = std::vector<LaunchRoute>;
    ASSERT_EQ(GetShellWindow(), nullptr);
    EXPECT_EQ(both(), (Routes{LaunchRoute::kDirectly, LaunchRoute::kDirectly}));
    {
        ShellWindowStandIn shell;
        ASSERT_TRUE(shell.Set());
        EXPECT_EQ(both(), (Routes{LaunchRoute::kAsUser, LaunchRoute::kAsUser}));
    }
    EXPECT_EQ(both(), (Routes{LaunchRoute::kDirectly, LaunchRoute::kDirectly}));
}

TEST(OpenAddress, HandsAnEncodedQueryToTheBrowserAsOneAddress) {
    ScratchFolder scratch;
    const std::string record = scratch / "record.txt";
    RecordingUrlHandler handler(record);
    const std::string query = "?id=1\" --new-window \"file:///C:/x y";

    const std::string page = PageAfterInstall(false, query);
    ASSERT_TRUE(OpenAddress(page));
    std::vector<RecordedStart> starts = WaitForStarts(record, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, std::vector<std::string>{page});

    // Control: the same query as the file wrote it ends the address at its quote
    // and hands the browser arguments of its own.
    const std::string raw = std::string(QS_MAKER_SITE) + "/qspro/InstScript.asp" + query;
    ASSERT_TRUE(OpenAddress(raw));
    starts = WaitForStarts(record, 2);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_GT(starts[1].args.size(), 1u);
    EXPECT_NE(starts[1].args[0], raw);
}

// Elevated, with a shell on the desktop: the shell's own process opens the page,
// so the browser does not run with setup's token. The address arrives whole.
TEST(OpenAddress, AsTheUserTheDesktopsShellOpensThePage) {
    ScratchFolder scratch;
    const std::string record = scratch / "record.txt";
    const std::string browser = scratch / "browser.exe";
    PlaceRecorder(browser, record);
    RecordingUrlHandler handler(record, browser);
    ShellWindowStandIn shell;
    ASSERT_TRUE(shell.Set());

    const std::string page = PageAfterInstall(false, "?id=1\" --new-window \"x y");
    ASSERT_TRUE(OpenAddress(page));
    std::vector<RecordedStart> starts = WaitForStarts(record, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, std::vector<std::string>{page});
    EXPECT_NE(starts[0].parent, GetCurrentProcessId()) << "opened by setup itself";
}

TEST(StartProgram, StartsTheProductByItsPathInItsFolder) {
    ScratchFolder scratch;
    const std::string record = scratch / "record.txt";
    SetEnvironmentVariableA("QS_RECORD_FILE", record.c_str());
    // A folder with a blank, and a program planted where an unquoted command
    // line would look first.
    const std::string folder = scratch / "Quill shot";
    const std::string planted = scratch / "Quill.exe";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), (folder + "\\Qshot6.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), planted.c_str(), FALSE));

    ASSERT_TRUE(StartProgram(ProductStart(folder, AnsiLeadBytes())));
    std::vector<RecordedStart> starts = WaitForStarts(record, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, folder + "\\Qshot6.exe");
    EXPECT_EQ(starts[0].parent, GetCurrentProcessId());  // directly: no shell to ask
    EXPECT_EQ(starts[0].folder, folder);
    EXPECT_EQ(starts[0].commandLine, "\"" + folder + "\\Qshot6.exe\"");
    EXPECT_TRUE(starts[0].args.empty());

    // Control: the path written without quotation marks and not passed on its
    // own starts the planted program.
    std::string unquoted = folder + "\\Qshot6.exe";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessA(nullptr, unquoted.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.c_str(), &startup, &info));
    WaitForSingleObject(info.hProcess, 15000);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    starts = WaitForStarts(record, 2);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].program, planted);

    // Nothing there: nothing starts, and setup goes on.
    EXPECT_FALSE(StartProgram(ProductStart(scratch / "Missing", AnsiLeadBytes())));
    SetEnvironmentVariableA("QS_RECORD_FILE", nullptr);
}

// Elevated, with a shell on the desktop: the shell's own process starts the
// product, by its whole path, in the installation folder, even with a program
// planted where an unquoted path would lead.
TEST(StartProgram, AsTheUserTheDesktopsShellStartsTheProduct) {
    ScratchFolder scratch;
    const std::string record = scratch / "record.txt";
    const std::string folder = scratch / "Quill shot";
    CreateDirectoryA(folder.c_str(), nullptr);
    PlaceRecorder(folder + "\\Qshot6.exe", record);
    PlaceRecorder(scratch / "Quill.exe", record);
    ShellWindowStandIn shell;
    ASSERT_TRUE(shell.Set());

    ASSERT_TRUE(StartProgram(ProductStart(folder, AnsiLeadBytes())));
    std::vector<RecordedStart> starts = WaitForStarts(record, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, folder + "\\Qshot6.exe");
    EXPECT_NE(starts[0].parent, GetCurrentProcessId()) << "started by setup itself";
    EXPECT_EQ(starts[0].folder, folder);
    EXPECT_TRUE(starts[0].args.empty()) << starts[0].commandLine;
}

}  // namespace
}  // namespace qs::test
