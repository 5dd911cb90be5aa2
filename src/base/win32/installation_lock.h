// One installation or removal at a time on the machine. Two that run at once
// (a deployment agent's in its session, a person's in theirs) would place and
// delete the same files in turn, and whichever ends last leaves its own log
// over files the other placed. The process that does the work holds the lock:
// setup, and the uninstaller's temporary copy (not the uninstaller, which only
// asks and hands over).
#pragma once

#include <windows.h>

#include <functional>

#include "base/win32/handles.h"

namespace qs {

// A named mutex in the global name space, which every session shares.
inline constexpr char kInstallationLockName[] = "Global\\Brackenfold.Quillshot6.Installation";

// How long a silent installation or removal waits for the one at work: a
// deployment agent that starts it is not there to start it again, and most
// installations end within this time. Windows Installer's own processes wait
// the same way.
inline constexpr DWORD kSilentLockWaitMs = 10 * 60 * 1000;

// The lock, held from a successful Take until the object goes (or the process
// ends: a lock left by a process that died is taken over).
class InstallationLock {
  public:
    InstallationLock() = default;
    ~InstallationLock();
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;

    // Takes the lock, waiting at most `waitMs` while another process holds
    // it. True when it is held now. A lock that cannot be made at all (no name
    // space for it) stands in nobody's way: true, and nothing is held.
    bool Take(DWORD waitMs);

  private:
    UniqueHandle mutex_;
    bool held_ = false;
};

// What each role does before it changes anything: takes the lock, at once when
// a person runs it, when another is at work telling them so (`tellBusy`)
// instead, and waiting up to kSilentLockWaitMs when silent. True when this
// process may go on.
bool TakeInstallationLock(InstallationLock& lock, bool silent,
                          const std::function<void()>& tellBusy);

}  // namespace qs
