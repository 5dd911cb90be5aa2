#include "instances/win32/list_security.h"

#include "base/win32/process_token.h"

namespace qs {
namespace {

// An ACL of one ACE of the given size, ready for the ACE to be added.
std::vector<BYTE> OneAceAcl(DWORD aceSize) {
    std::vector<BYTE> acl(sizeof(ACL) + aceSize);
    if (!InitializeAcl(reinterpret_cast<ACL*>(acl.data()), static_cast<DWORD>(acl.size()),
                       ACL_REVISION)) {
        acl.clear();
    }
    return acl;
}

DWORD AceSize(DWORD fixedPart, const std::vector<BYTE>& sid) {
    // The SID takes the place of the ACE's last DWORD (its SidStart).
    return fixedPart - sizeof(DWORD) + static_cast<DWORD>(sid.size());
}

}  // namespace

ListObjectSecurity::ListObjectSecurity(ACCESS_MASK access) {
    if (!ReadLogonSid()) return;
    mediumSid_.resize(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(mediumSid_.size());
    if (!CreateWellKnownSid(WinMediumLabelSid, nullptr, mediumSid_.data(), &size)) return;
    mediumSid_.resize(size);

    dacl_ = OneAceAcl(AceSize(sizeof(ACCESS_ALLOWED_ACE), logonSid_));
    sacl_ = OneAceAcl(AceSize(sizeof(SYSTEM_MANDATORY_LABEL_ACE), mediumSid_));
    if (dacl_.empty() || sacl_.empty()) return;
    ACL* dacl = reinterpret_cast<ACL*>(dacl_.data());
    ACL* sacl = reinterpret_cast<ACL*>(sacl_.data());
    if (!AddAccessAllowedAce(dacl, ACL_REVISION, access, logonSid_.data()) ||
        !AddMandatoryAce(sacl, ACL_REVISION, 0, SYSTEM_MANDATORY_LABEL_NO_WRITE_UP,
                         mediumSid_.data())) {
        return;
    }
    if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, dacl, FALSE) ||
        !SetSecurityDescriptorSacl(&descriptor_, TRUE, sacl, FALSE)) {
        return;
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    ready_ = true;
}

bool ListObjectSecurity::ReadLogonSid() {
    const std::vector<BYTE> buffer = ProcessTokenInformation(TokenGroups);
    if (buffer.empty()) return false;
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& group = groups->Groups[i];
        if ((group.Attributes & SE_GROUP_LOGON_ID) != SE_GROUP_LOGON_ID) continue;
        logonSid_ = CopySid(group.Sid);
        return !logonSid_.empty();
    }
    return false;
}

}  // namespace qs
