/*
 * Gets the process's one diagnostic log ready and records in it how the run begins. StartRunLog
 * opens a file by name and ContinueRunLog takes over a handle; both then have WriteRunHeader
 * collect the facts that RunHeader puts into words. TakeInstallationLockForRun writes to the same
 * log, and its lines go nowhere if neither has succeeded before, since writing without an open
 * file does nothing.
 */
#include "diagnostics/win32/run_log.h"

#include <windows.h>

#include "base/win32/file_version.h"
#include "base/win32/module_path.h"

namespace qs {
namespace {

std::string NowText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalTimeText(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
}

// The version that Windows is, not the one it tells a program without a
// manifest naming it: ntdll answers truly.
std::string ThisWindows() {
    using RtlGetVersionFunction = LONG WINAPI(OSVERSIONINFOW*);
    OSVERSIONINFOW version = {};
    // RtlGetVersion tells by this size which structure it was given, so it is set before the call.
    version.dwOSVersionInfoSize = sizeof version;
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto* query = ntdll == nullptr
                      ? nullptr
                      : reinterpret_cast<RtlGetVersionFunction*>(
                            reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    // Without an answer the header still gets written, with "0.0 build 0" for the version.
    if (query == nullptr || query(&version) != 0) version = {};
    SYSTEM_INFO system;
    // Asks for the native system because GetSystemInfo would describe a 32-bit processor to a
    // 32-bit process on 64-bit Windows.
    GetNativeSystemInfo(&system);
    const bool windows64 = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
                           system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64;
    return WindowsText(version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber,
                       windows64, sizeof(void*) == 4);
}

std::string VersionText(const ProductVersion& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.build) + "." + std::to_string(version.revision);
}

void WriteRunHeader(const std::string& role, Attendance attendance) {
    RunFacts facts;
    facts.role = role;
    facts.started = NowText();
    facts.program = GetModulePath();
    // Reads the path stored just above, so the program has to be filled in first.
    facts.programVersion = VersionText(ReadFileVersion(facts.program));
    facts.commandLine = GetCommandLineA();
    facts.windows = ThisWindows();
    facts.attendance = attendance;
    TheDiagnosticLog().Write(RunHeader(facts));
}

}  // namespace

bool StartRunLog(const std::string& path, const std::string& role, Attendance attendance) {
    if (path.empty()) {
        // No system call has failed here, so the error that the caller will read is set by hand.
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (!TheDiagnosticLog().Open(path)) return false;
    WriteRunHeader(role, attendance);
    return true;
}

bool ContinueRunLog(HANDLE handedDown, const std::string& role, Attendance attendance) {
    if (!TheDiagnosticLog().Adopt(handedDown)) return false;
    WriteRunHeader(role, attendance);
    return true;
}

bool TakeInstallationLockForRun(InstallationLock& lock, bool silent,
                                const std::function<void()>& tellBusy) {
    DiagnosticLog& log = TheDiagnosticLog();
    // The callback writes its line from within the call, so the log already says that the run
    // waits while it is still waiting.
    const LockTaking taking = TakeInstallationLock(
        lock, silent, tellBusy,
        [&log](bool squatted, DWORD limitMs) { log.Write(LockWaitLine(squatted, limitMs)); });
    // A lock taken at once leaves no line at all.
    if (taking.waited) log.Write(LockWaitedLine(taking.waitedMs, taking.held));
    return taking.held;
}

}  // namespace qs
