#include "uninstall/win32/self_removal.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/win32/ansi_code_page.h"
#include "base/win32/handles.h"
#include "base/win32/module_path.h"
#include "base/win32/setup_globals.h"
#include "uninstall/core/removal_command.h"
#include "base/win32/restart_operations.h"

namespace qs {
namespace {

// How many names the uninstaller tries for the copy's folder before it gives
// up: a name that is taken already may have been prepared by someone else.
constexpr int kFolderNameAttempts = 256;

// The rights that the copy's folder gives: everything to this user, SYSTEM and
// the Administrators, and nothing to anyone else; inherited by what is made
// inside it. Nothing is taken over from the temporary folder.
class PrivateFolderSecurity {
  public:
    PrivateFolderSecurity() {
        if (!ReadUserSid() || !AddSid(WinLocalSystemSid) || !AddSid(WinBuiltinAdministratorsSid))
            return;
        DWORD aclSize = sizeof(ACL);
        for (const std::vector<BYTE>& sid : sids_)
            aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + static_cast<DWORD>(sid.size());
        acl_.resize(aclSize);
        ACL* acl = reinterpret_cast<ACL*>(acl_.data());
        if (!InitializeAcl(acl, aclSize, ACL_REVISION)) return;
        for (std::vector<BYTE>& sid : sids_) {
            if (!AddAccessAllowedAceEx(acl, ACL_REVISION,
                                       OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, GENERIC_ALL,
                                       sid.data())) {
                return;
            }
        }
        if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
            !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
            return;
        }
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = &descriptor_;
        attributes_.bInheritHandle = FALSE;
        ready_ = true;
    }
    PrivateFolderSecurity(const PrivateFolderSecurity&) = delete;
    PrivateFolderSecurity& operator=(const PrivateFolderSecurity&) = delete;

    // Null when the rights could not be put together: no folder is made then.
    SECURITY_ATTRIBUTES* Attributes() { return ready_ ? &attributes_ : nullptr; }

  private:
    bool ReadUserSid() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
        UniqueHandle owner(token);
        DWORD size = 0;
        (void)GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        if (size == 0) return false;
        std::vector<BYTE> buffer(size);
        if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return false;
        PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        if (!IsValidSid(sid)) return false;
        const BYTE* bytes = static_cast<const BYTE*>(sid);
        sids_.emplace_back(bytes, bytes + GetLengthSid(sid));
        return true;
    }

    bool AddSid(WELL_KNOWN_SID_TYPE type) {
        std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
        DWORD size = static_cast<DWORD>(sid.size());
        if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return false;
        sid.resize(size);
        sids_.push_back(std::move(sid));
        return true;
    }

    std::vector<std::vector<BYTE>> sids_;
    std::vector<BYTE> acl_;
    SECURITY_DESCRIPTOR descriptor_ = {};
    SECURITY_ATTRIBUTES attributes_ = {};
    bool ready_ = false;
};

// A folder of the copy's own, made fresh in the temporary folder: the
// temporary folder may be shared with others, who could have left files there
// under any name, so the copy never runs from a folder that anyone made before
// it. Empty when none could be made.
std::string NewPrivateFolder() {
    char temporary[MAX_PATH];
    DWORD length = GetTempPathA(sizeof temporary, temporary);
    if (length == 0 || length >= sizeof temporary) return {};
    PrivateFolderSecurity security;
    if (!security.Attributes()) return {};
    const std::string prefix(kRemovalPrefix);
    // The system's temporary naming makes the name from a number without making
    // a file when the number is given; it starts where this process's ID and the
    // clock point, so that two uninstallers seldom try the same names.
    UINT number = (GetCurrentProcessId() ^ GetTickCount()) & 0xFFFF;
    for (int attempt = 0; attempt < kFolderNameAttempts;
         ++attempt, number = (number + 1) & 0xFFFF) {
        if (number == 0) number = 1;  // 0 would make a file
        char path[MAX_PATH];
        if (GetTempFileNameA(temporary, prefix.c_str(), number, path) == 0) return {};
        // Made here, or not used at all: one that exists is someone else's.
        if (CreateDirectoryA(path, security.Attributes())) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

// A fresh, empty file with a unique name in the copy's own folder; empty when
// none could be made.
std::string NewTemporaryFile() {
    const std::string folder = NewPrivateFolder();
    if (folder.empty()) return {};
    char path[MAX_PATH];
    if (GetTempFileNameA(folder.c_str(), std::string(kRemovalPrefix).c_str(), 0, path) == 0) {
        (void)RemoveDirectoryA(folder.c_str());
        return {};
    }
    return path;
}

}  // namespace

void StartRemovalCopy() {
    const std::string self = GetModulePath();
    if (self.empty()) return;
    const std::string copy = NewTemporaryFile();
    if (copy.empty()) return;
    // A failed copy leaves the empty file, which then fails to start below.
    (void)CopyFileA(self.c_str(), copy.c_str(), FALSE);

    std::string commandLine = RemovalCommandLine(copy, self, g_setup.silent);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created = {};
    // The copy gets this process's current folder and environment.
    if (!CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &created)) {
        return;
    }
    {
        // Closed in this block: the exit below leaves without unwinding.
        UniqueHandle thread(created.hThread);
        UniqueHandle process(created.hProcess);
    }
    // Ended at once, through the normal exit, so that the process-wide objects go
    // in their order and this process leaves the running-instance list. The copy
    // gives it 1000 ms to end before it deletes the uninstaller's file.
    std::exit(0);
}

void DeleteRemovalCopyAtRestart() {
    const std::string self = GetModulePath();
    if (self.empty()) return;
    (void)DeleteAtRestart(self);
    char temporary[MAX_PATH];
    DWORD length = GetTempPathA(sizeof temporary, temporary);
    if (length == 0 || length >= sizeof temporary) return;
    // After the file: the restart carries requests out in their order, and the
    // folder can go only once it is empty.
    const std::string folder =
        OwnRemovalFolder(self, std::string_view(temporary, length), AnsiLeadBytes());
    if (!folder.empty()) (void)DeleteAtRestart(folder);
}

}  // namespace qs
