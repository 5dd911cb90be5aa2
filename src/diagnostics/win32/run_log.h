// Starting the diagnostic log of a run: the file that "-log" names, opened
// before anything changes, with what is known of the run at its start.
#pragma once

#include <functional>
#include <string>

#include "base/win32/installation_lock.h"
#include "diagnostics/core/run_report.h"
#include "diagnostics/win32/diagnostic_log.h"

namespace qs {

// Opens the process's diagnostic log (TheDiagnosticLog) and writes the run's
// header: the role, the time, the program and its version, the command line,
// Windows and how the run asks. False when the file cannot be opened; the run
// then ends with 1622 before it changes anything (GetLastError says why).
bool StartRunLog(const std::string& path, const std::string& role, Attendance attendance);

// The same for the log that the uninstaller opened and handed down to its
// copy, which writes on at its end (DiagnosticLog::Adopt).
bool ContinueRunLog(HANDLE handedDown, const std::string& role, Attendance attendance);

// Takes the installation lock for the role that does the work
// (TakeInstallationLock), writing in the log that the run waits, and then how
// long it waited. True when the run may go on.
bool TakeInstallationLockForRun(InstallationLock& lock, bool silent,
                                const std::function<void()>& tellBusy);

}  // namespace qs
