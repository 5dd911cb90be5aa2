#include "base/win32/installation_lock.h"

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>

#include "base/core/lock_rules.h"
#include "base/win32/effects.h"

namespace qs {
namespace {

// The private namespaces' functions, looked up: a Windows (or a Wine) without
// them still runs the program, with the global lock alone.
using CreateBoundaryFunction = HANDLE WINAPI(LPCWSTR, ULONG);
using AddSidFunction = BOOL WINAPI(HANDLE*, PSID);
using CreateNamespaceFunction = HANDLE WINAPI(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
using OpenNamespaceFunction = HANDLE WINAPI(LPVOID, LPCWSTR);
using CloseNamespaceFunction = BOOLEAN WINAPI(HANDLE, ULONG);
using DeleteBoundaryFunction = VOID WINAPI(HANDLE);

template <typename Function>
Function* Kernel32Function(const char* name) {
    const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    if (kernel32 == nullptr) return nullptr;
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(kernel32, name)));
}

struct NamespaceFunctions {
    CreateBoundaryFunction* createBoundary =
        Kernel32Function<CreateBoundaryFunction>("CreateBoundaryDescriptorW");
    AddSidFunction* addSid = Kernel32Function<AddSidFunction>("AddSIDToBoundaryDescriptor");
    CreateNamespaceFunction* create =
        Kernel32Function<CreateNamespaceFunction>("CreatePrivateNamespaceW");
    OpenNamespaceFunction* open = Kernel32Function<OpenNamespaceFunction>("OpenPrivateNamespaceW");
    CloseNamespaceFunction* close =
        Kernel32Function<CloseNamespaceFunction>("ClosePrivateNamespace");
    DeleteBoundaryFunction* deleteBoundary =
        Kernel32Function<DeleteBoundaryFunction>("DeleteBoundaryDescriptor");

    bool Complete() const {
        return createBoundary != nullptr && addSid != nullptr && create != nullptr &&
               open != nullptr && close != nullptr && deleteBoundary != nullptr;
    }
};

const NamespaceFunctions& Namespaces() {
    static const NamespaceFunctions functions;
    return functions;
}

// How often a namespace that another process made is looked for again when it
// went between the attempt to make it and the attempt to open it.
constexpr int kNamespaceAttempts = 3;

// SYSTEM and the Administrators may use it, nobody else: the namespace, the
// mutex in it, and the global mutex when this process makes it.
class AdministratorsOnly {
  public:
    AdministratorsOnly() {
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:P(A;;GA;;;SY)(A;;GA;;;BA)", SDDL_REVISION_1, &descriptor_, nullptr)) {
            descriptor_ = nullptr;
        }
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = descriptor_;
    }
    ~AdministratorsOnly() {
        if (descriptor_ != nullptr) LocalFree(descriptor_);
    }
    AdministratorsOnly(const AdministratorsOnly&) = delete;
    AdministratorsOnly& operator=(const AdministratorsOnly&) = delete;

    SECURITY_ATTRIBUTES* Attributes() { return descriptor_ != nullptr ? &attributes_ : nullptr; }

  private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_ = {};
};

// The namespace whose boundary names the Administrators, made or opened;
// nothing where there are none, or this process may not have it.
HANDLE OpenLockNamespace(SECURITY_ATTRIBUTES* security) {
    const NamespaceFunctions& functions = Namespaces();
    if (!functions.Complete() || security == nullptr) return nullptr;
    HANDLE boundary = functions.createBoundary(kLockBoundaryName, 0);
    if (boundary == nullptr) return nullptr;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    HANDLE opened = nullptr;
    if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) &&
        functions.addSid(&boundary, administrators)) {
        for (int attempt = 0; attempt < kNamespaceAttempts && opened == nullptr; ++attempt) {
            opened = functions.create(security, boundary, kLockNamespaceAlias);
            if (opened == nullptr && GetLastError() != ERROR_ALREADY_EXISTS) break;
            if (opened == nullptr) opened = functions.open(boundary, kLockNamespaceAlias);
        }
    }
    functions.deleteBoundary(boundary);
    return opened;
}

// Whether the object's owner is SYSTEM or the Administrators, as for every
// object that an elevated setup or a service makes.
bool OwnedBySetups(HANDLE object) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const bool setups = owner != nullptr && (IsWellKnownSid(owner, WinLocalSystemSid) ||
                                             IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
    LocalFree(descriptor);
    return setups;
}

DWORD TimeLeft(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

// Waits for the mutex until the deadline, announcing the wait when it is not
// free at once. A mutex abandoned by a process that died holding it is this
// one's now.
bool WaitForMutex(HANDLE mutex, ULONGLONG deadline, const std::function<void(bool)>& waiting) {
    DWORD result = WaitForSingleObject(mutex, 0);
    if (result == WAIT_TIMEOUT) {
        const DWORD left = TimeLeft(deadline);
        if (left == 0) return false;
        waiting(false);
        result = WaitForSingleObject(mutex, left);
    }
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

}  // namespace

DWORD SilentLockWaitMs() {
    return CurrentEffects().silentLockWaitMs.value_or(kSilentLockWaitMs);
}

InstallationLock::~InstallationLock() {
    Release();
}

void InstallationLock::Release() {
    if (globalHeld_) ReleaseMutex(globalMutex_.Get());
    if (privateHeld_) ReleaseMutex(privateMutex_.Get());
    globalHeld_ = privateHeld_ = held_ = false;
    globalMutex_.Reset();
    privateMutex_.Reset();
    // Its last handle gone, the namespace goes with the mutex in it.
    if (namespace_ != nullptr) (void)Namespaces().close(namespace_, 0);
    namespace_ = nullptr;
}

LockTaking InstallationLock::Take(DWORD waitMs, const std::function<void(bool squatted)>& waiting) {
    LockTaking taking;
    if (held_) {
        taking.held = true;
        return taking;
    }
    const ULONGLONG start = GetTickCount64();
    const ULONGLONG deadline = start + waitMs;
    const std::function<void(bool)> once = [&taking, &waiting](bool squatted) {
        if (taking.waited) return;
        taking.waited = true;
        if (waiting) waiting(squatted);
    };
    held_ = TakePrivate(deadline, once) == Step::kHeld && TakeGlobal(deadline, once) == Step::kHeld;
    if (!held_) Release();
    taking.held = held_;
    if (taking.waited) taking.waitedMs = static_cast<DWORD>(GetTickCount64() - start);
    return taking;
}

InstallationLock::Step InstallationLock::TakePrivate(ULONGLONG deadline,
                                                     const std::function<void(bool)>& waiting) {
    AdministratorsOnly security;
    namespace_ = OpenLockNamespace(security.Attributes());
    if (namespace_ != nullptr)
        privateMutex_.Reset(CreateMutexW(security.Attributes(), FALSE, kPrivateLockName));
    if (!privateMutex_) {
        // None to be had: the global mutex is the lock alone.
        Release();
        return Step::kHeld;
    }
    privateHeld_ = WaitForMutex(privateMutex_.Get(), deadline, waiting);
    return privateHeld_ ? Step::kHeld : Step::kBusy;
}

InstallationLock::Step InstallationLock::TakeGlobal(ULONGLONG deadline,
                                                    const std::function<void(bool)>& waiting) {
    AdministratorsOnly security;
    for (;;) {
        HANDLE mutex = CreateMutexA(security.Attributes(), FALSE, kInstallationLockName);
        const bool madeNow = mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
        if (mutex == nullptr && GetLastError() == ERROR_ACCESS_DENIED) {
            // Made by a process whose rights this one lacks (a service's):
            // waiting on it takes no more than that, and its owner is asked.
            mutex = OpenMutexA(SYNCHRONIZE | READ_CONTROL, FALSE, kInstallationLockName);
            if (mutex == nullptr) mutex = OpenMutexA(SYNCHRONIZE, FALSE, kInstallationLockName);
        }
        globalMutex_.Reset(mutex);
        // Under the name of an object of another kind no mutex can be made.
        // Whose a mutex is counts only beside the private lock; one whose
        // owner cannot be read is none of a setup's, whose is readable to the
        // Administrators.
        GlobalLockName name = GlobalLockName::kUnusable;
        if (globalMutex_) {
            name = madeNow || !privateHeld_ || OwnedBySetups(globalMutex_.Get())
                       ? GlobalLockName::kSetups
                       : GlobalLockName::kOthers;
        }
        switch (UseOfGlobalLock(privateHeld_, name)) {
            case GlobalLockUse::kWait:
                globalHeld_ = WaitForMutex(globalMutex_.Get(), deadline, waiting);
                return globalHeld_ ? Step::kHeld : Step::kBusy;
            case GlobalLockUse::kPassOver:
                globalMutex_.Reset();
                return Step::kHeld;
            case GlobalLockUse::kBusy:
                break;
        }
        // Nothing to wait on until whatever has the name goes.
        const DWORD left = TimeLeft(deadline);
        if (left == 0) return Step::kBusy;
        waiting(true);
        Sleep(std::min(kBusyRetryMs, left));
    }
}

LockTaking TakeInstallationLock(InstallationLock& lock, bool silent,
                                const std::function<void()>& tellBusy,
                                const std::function<void(bool squatted, DWORD limitMs)>& waiting) {
    const DWORD limit = silent ? SilentLockWaitMs() : 0;
    const LockTaking taking = lock.Take(limit, [&waiting, limit](bool squatted) {
        if (waiting) waiting(squatted, limit);
    });
    if (!taking.held && !silent) tellBusy();
    return taking;
}

}  // namespace qs
