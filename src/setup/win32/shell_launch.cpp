#include "setup/win32/shell_launch.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "base/win32/com_scope.h"
#include "base/win32/handles.h"

namespace qs {
namespace {

AddressOpener& TestOpener() {
    static AddressOpener opener;
    return opener;
}

ProgramStarter& TestStarter() {
    static ProgramStarter starter;
    return starter;
}

}  // namespace

bool OpenAddress(const std::string& address) {
    if (TestOpener()) return TestOpener()(address);
    // The handler of an address may be a shell extension that needs COM on
    // this thread.
    ComScope com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // ShellExecute reports success as a value above 32.
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

bool StartProgram(const ProgramStart& start) {
    if (TestStarter()) return TestStarter()(start);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::string commandLine = start.commandLine;  // CreateProcessA may write to it
    if (!CreateProcessA(start.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, start.folder.empty() ? nullptr : start.folder.c_str(), &startup,
                        &info)) {
        return false;
    }
    // Setup does not wait for the product.
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    return true;
}

void SetAddressOpenerForTesting(AddressOpener opener) {
    TestOpener() = std::move(opener);
}

void SetProgramStarterForTesting(ProgramStarter starter) {
    TestStarter() = std::move(starter);
}

}  // namespace qs
