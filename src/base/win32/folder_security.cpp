#include "base/win32/folder_security.h"

#include <aclapi.h>

#include <algorithm>

#include "base/core/entry_rules.h"
#include "base/win32/process_token.h"

namespace qs {
namespace {

// LocalFree for what the security functions hand out.
struct LocalMemory {
    ~LocalMemory() { LocalFree(memory); }
    PSECURITY_DESCRIPTOR memory = nullptr;
};

bool IsTrustee(PSID sid, const std::vector<std::vector<BYTE>>& trustees) {
    for (const std::vector<BYTE>& trustee : trustees) {
        if (sid != nullptr && EqualSid(sid, const_cast<BYTE*>(trustee.data()))) return true;
    }
    return false;
}

}  // namespace

FolderSecurity::FolderSecurity(BYTE trusteeInheritance,
                               const std::vector<std::vector<BYTE>>& moreAces) {
    std::vector<std::vector<BYTE>> trustees = SetupTrustees();
    if (trustees.empty()) return;
    DWORD aclSize = sizeof(ACL);
    for (const std::vector<BYTE>& sid : trustees)
        aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + static_cast<DWORD>(sid.size());
    for (const std::vector<BYTE>& ace : moreAces) aclSize += static_cast<DWORD>(ace.size());
    acl_.resize(aclSize);
    ACL* acl = reinterpret_cast<ACL*>(acl_.data());
    if (!InitializeAcl(acl, aclSize, ACL_REVISION)) return;
    for (std::vector<BYTE>& sid : trustees) {
        if (!AddAccessAllowedAceEx(acl, ACL_REVISION, trusteeInheritance, GENERIC_ALL, sid.data()))
            return;
    }
    for (const std::vector<BYTE>& ace : moreAces) {
        // An ACE of a later revision (object ACEs) raises the list's.
        const DWORD revision = std::max<DWORD>(acl->AclRevision, ACL_REVISION);
        if (!AddAce(acl, revision, MAXDWORD, const_cast<BYTE*>(ace.data()),
                    static_cast<DWORD>(ace.size()))) {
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

std::vector<std::vector<BYTE>> AcesInheritedByFiles(const std::string& folder) {
    LocalMemory descriptor;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoA(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor.memory) != ERROR_SUCCESS ||
        dacl == nullptr) {
        return {};
    }
    std::vector<std::vector<BYTE>> aces;
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, index, reinterpret_cast<void**>(&header))) return {};
        if ((header->AceFlags & OBJECT_INHERIT_ACE) == 0) continue;
        std::vector<BYTE> ace(reinterpret_cast<BYTE*>(header),
                              reinterpret_cast<BYTE*>(header) + header->AceSize);
        // A file made in the folder gets it whether the folder's own entry was
        // inherited or not, and a file passes nothing on.
        reinterpret_cast<ACE_HEADER*>(ace.data())->AceFlags =
            (header->AceFlags &
             ~(CONTAINER_INHERIT_ACE | NO_PROPAGATE_INHERIT_ACE | INHERITED_ACE)) |
            OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE;
        aces.push_back(std::move(ace));
    }
    return aces;
}

bool IsSetupsOwnFolder(HANDLE folder) {
    const std::vector<std::vector<BYTE>> trustees = SetupTrustees();
    LocalMemory descriptor;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    if (trustees.empty() ||
        GetSecurityInfo(folder, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &descriptor.memory) != ERROR_SUCCESS) {
        return false;
    }
    std::vector<AceFacts> aces;
    for (DWORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, index, reinterpret_cast<void**>(&header))) return false;
        AceFacts ace;
        ace.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
        ace.kind = header->AceType == ACCESS_ALLOWED_ACE_TYPE  ? AceFacts::Kind::kAllowed
                   : header->AceType == ACCESS_DENIED_ACE_TYPE ? AceFacts::Kind::kDenied
                                                               : AceFacts::Kind::kOther;
        ace.trustee = ace.kind == AceFacts::Kind::kAllowed &&
                      IsTrustee(&reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->SidStart, trustees);
        aces.push_back(ace);
    }
    return IsSetupsOwnSecurity(IsTrustee(owner, trustees), dacl != nullptr, aces);
}

}  // namespace qs
