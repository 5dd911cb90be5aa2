// Opening a page and starting the product for real: through the shell's handler
// of https addresses and CreateProcess, with the recorder fixture standing in
// for the browser and for the product.
#include "setup/win32/shell_launch.h"

#include <gtest/gtest.h>

#include "base/core/maker_site.h"
#include "base/win32/ansi_code_page.h"
#include "setup/core/web_pages.h"
#include "support/recording.h"

namespace qs::test {
namespace {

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

}  // namespace
}  // namespace qs::test
