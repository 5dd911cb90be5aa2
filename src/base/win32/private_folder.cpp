#include "base/win32/private_folder.h"

#include <utility>
#include <vector>

#include "base/win32/module_path.h"
#include "base/win32/process_token.h"

namespace qs {
namespace {

// How many names are tried for the folder before giving up: a name that is
// taken already may have been prepared by someone else.
constexpr int kFolderNameAttempts = 256;

// The rights that the folder gives: everything to this user, SYSTEM and the
// Administrators, and nothing to anyone else; inherited by what is made inside
// it. Nothing is taken over from the temporary folder.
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
        const std::vector<BYTE> buffer = ProcessTokenInformation(TokenUser);
        if (buffer.empty()) return false;
        std::vector<BYTE> sid =
            CopySid(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid);
        if (sid.empty()) return false;
        sids_.push_back(std::move(sid));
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

}  // namespace

std::string NewPrivateFolder(std::string_view prefix) {
    const std::string temporary = GetTemporaryFolder();
    if (temporary.empty()) return {};
    PrivateFolderSecurity security;
    if (!security.Attributes()) return {};
    const std::string namePrefix(prefix);
    // The system's temporary naming makes the name from a number without making
    // a file when the number is given; it starts where this process's ID and the
    // clock point, so that two programs seldom try the same names.
    UINT number = (GetCurrentProcessId() ^ GetTickCount()) & 0xFFFF;
    for (int attempt = 0; attempt < kFolderNameAttempts;
         ++attempt, number = (number + 1) & 0xFFFF) {
        if (number == 0) number = 1;  // 0 would make a file
        const std::string path = TemporaryFileName(temporary, namePrefix, number);
        if (path.empty()) return {};
        // Made here, or not used at all: one that exists is someone else's.
        if (CreateDirectoryA(path.c_str(), security.Attributes())) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

}  // namespace qs
