#include "base/win32/installation_lock.h"

namespace qs {

InstallationLock::~InstallationLock() {
    if (held_) ReleaseMutex(mutex_.Get());
}

bool InstallationLock::Take(DWORD waitMs) {
    if (held_) return true;
    mutex_.Reset(CreateMutexA(nullptr, FALSE, kInstallationLockName));
    // Made by a process whose rights this one lacks (a service's): waiting on it
    // takes no more than that.
    if (!mutex_ && GetLastError() == ERROR_ACCESS_DENIED)
        mutex_.Reset(OpenMutexA(SYNCHRONIZE, FALSE, kInstallationLockName));
    if (!mutex_) return true;
    const DWORD waited = WaitForSingleObject(mutex_.Get(), waitMs);
    // A lock abandoned by a process that died holding it is this one's now.
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    return held_;
}

bool TakeInstallationLock(InstallationLock& lock, bool silent,
                          const std::function<void()>& tellBusy) {
    if (lock.Take(silent ? kSilentLockWaitMs : 0)) return true;
    if (!silent) tellBusy();
    return false;
}

}  // namespace qs
