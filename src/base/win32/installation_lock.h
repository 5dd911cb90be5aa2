// One installation or removal at a time on the machine. Two that run at once
// (a deployment agent's in its session, a person's in theirs) would place and
// delete the same files in turn, and whichever ends last leaves its own log
// over files the other placed. The process that does the work holds the lock:
// setup, and the uninstaller's temporary copy (not the uninstaller, which only
// asks and hands over).
//
// The lock is a mutex in a private namespace whose boundary names the
// Administrators, and which only SYSTEM and the Administrators may open, where
// Windows offers private namespaces (Vista and later): a standard user can
// neither hold it nor make anything under its name. Beside it, the run takes
// the global mutex that earlier setups of the product know, so that they and
// this one exclude each other too, and in case a namespace is seen by one
// session only. What it finds under the global name decides whether it waits
// for it (base/core/lock_rules.h). Where there are no private namespaces (this
// Wine exports none) the global mutex is the lock alone, and a name that holds
// something else than a mutex is a lock held: it is never taken for a free one.
#pragma once

#include <windows.h>

#include <functional>

#include "base/win32/handles.h"

namespace qs {

// The mutex in the global name space, which every session shares.
inline constexpr char kInstallationLockName[] = "Global\\Brackenfold.Quillshot6.Installation";

// The private namespace (its boundary's name and its alias) and the mutex in it.
inline constexpr wchar_t kLockBoundaryName[] = L"Brackenfold.Quillshot6";
inline constexpr wchar_t kLockNamespaceAlias[] = L"Brackenfold.Quillshot6";
inline constexpr wchar_t kPrivateLockName[] = L"Brackenfold.Quillshot6\\Installation";

// How long a silent installation or removal waits for the one at work: a
// deployment agent that starts it is not there to start it again, and most
// installations end within this time. Windows Installer's own processes wait
// the same way.
inline constexpr DWORD kSilentLockWaitMs = 10 * 60 * 1000;

// How often a run that waits looks again at a lock's name that holds no mutex
// (there is nothing to wait on until whatever holds it goes), and at a log
// that another run has open.
inline constexpr DWORD kBusyRetryMs = 250;

// The wait of a silent run: kSilentLockWaitMs, or what a test has set
// (Effects::silentLockWaitMs).
DWORD SilentLockWaitMs();

// How a taking of the lock went.
struct LockTaking {
    bool held = false;
    bool waited = false;  // the lock was not free when the run came, and it waited
    DWORD waitedMs = 0;
};

// The lock, held from a successful Take until the object goes (or the process
// ends: a lock left by a process that died is taken over).
class InstallationLock {
  public:
    InstallationLock() = default;
    ~InstallationLock();
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;

    // Takes the lock, waiting at most `waitMs` while another process holds it,
    // or while its name holds something else. Before it waits it calls
    // `waiting`, once, with whether the name holds something that is no lock.
    // Held: all of it; otherwise none of it.
    LockTaking Take(DWORD waitMs, const std::function<void(bool squatted)>& waiting = {});

  private:
    enum class Step { kHeld, kBusy };
    Step TakePrivate(ULONGLONG deadline, const std::function<void(bool)>& waiting);
    Step TakeGlobal(ULONGLONG deadline, const std::function<void(bool)>& waiting);
    void Release();

    HANDLE namespace_ = nullptr;  // ClosePrivateNamespace's
    UniqueHandle privateMutex_;
    UniqueHandle globalMutex_;
    bool privateHeld_ = false;
    bool globalHeld_ = false;
    bool held_ = false;
};

// What each role does before it changes anything: takes the lock, at once when
// a person runs it, when another is at work telling them so (`tellBusy`)
// instead, and waiting up to SilentLockWaitMs when silent, announcing the wait
// first (`waiting`, with whether the name is squatted and the wait's limit).
LockTaking TakeInstallationLock(InstallationLock& lock, bool silent,
                                const std::function<void()>& tellBusy,
                                const std::function<void(bool squatted, DWORD limitMs)>& waiting);

}  // namespace qs
