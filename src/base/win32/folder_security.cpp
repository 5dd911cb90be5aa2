#include "base/win32/folder_security.h"

#include <aclapi.h>

#include <algorithm>
#include <cstddef>

#include "base/core/entry_rules.h"
#include "base/win32/process_token.h"

namespace qs {
namespace {

// LocalFree for what the security functions hand out.
struct LocalMemory {
    // The owner and DACL pointers that come with a descriptor lie inside this one block, so they
    // are valid only as long as this object lives. LocalFree accepts null, so a call that failed
    // needs no special case.
    ~LocalMemory() { LocalFree(memory); }
    PSECURITY_DESCRIPTOR memory = nullptr;
};

// A null SID matches nobody, so a folder without an owner does not pass as a trustee's.
bool IsTrustee(PSID sid, const std::vector<std::vector<BYTE>>& trustees) {
    for (const std::vector<BYTE>& trustee : trustees) {
        if (sid != nullptr && EqualSid(sid, const_cast<BYTE*>(trustee.data()))) return true;
    }
    return false;
}

// Tells what the generic rights mean for a file: GENERIC_ALL in an entry becomes FILE_ALL_ACCESS,
// for example.
GENERIC_MAPPING FileMapping() {
    return {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
}

// The ACL must not be null. AclSize covers the header, the entries and any unused room, so the
// copy is a complete list by itself.
std::vector<BYTE> CopyOfAcl(const ACL* acl) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(acl);
    return std::vector<BYTE>(bytes, bytes + acl->AclSize);
}

// The DACL of a file made in a folder with this DACL, by the rule the system
// applies, for a system whose own rule gives the file no DACL (this Wine): the
// folder's entries that pass on to files (allowing or denying; nothing when
// it has others), marked inherited, their generic rights mapped to a file's,
// CREATOR OWNER and CREATOR GROUP as the token's owner and primary group; the
// token's default DACL when no entry passes on.
std::vector<BYTE> InheritedFileAcl(const ACL* folder) {
    const std::vector<BYTE> owner = ProcessTokenInformation(TokenOwner);
    const std::vector<BYTE> group = ProcessTokenInformation(TokenPrimaryGroup);
    // An empty result means failure throughout this function, and the caller then gives no
    // descriptor at all.
    if (owner.empty() || group.empty()) return {};
    const PSID ownerSid = reinterpret_cast<const TOKEN_OWNER*>(owner.data())->Owner;
    const PSID groupSid = reinterpret_cast<const TOKEN_PRIMARY_GROUP*>(group.data())->PrimaryGroup;
    GENERIC_MAPPING mapping = FileMapping();
    std::vector<std::vector<BYTE>> aces;
    // Adds up the header and each entry made below, since the list's buffer is sized before they
    // are added.
    DWORD size = sizeof(ACL);
    for (DWORD index = 0; folder != nullptr && index < folder->AceCount; ++index) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(const_cast<ACL*>(folder), index, reinterpret_cast<void**>(&header))) return {};
        if ((header->AceFlags & OBJECT_INHERIT_ACE) == 0) continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE)
            return {};
        // Allowing and denying entries have the same layout.
        const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
        PSID sid = const_cast<DWORD*>(&ace->SidStart);
        if (IsWellKnownSid(sid, WinCreatorOwnerSid)) sid = ownerSid;
        if (IsWellKnownSid(sid, WinCreatorGroupSid)) sid = groupSid;
        // SidStart is the first DWORD of the SID itself, so the fixed part ends at its offset, 8
        // bytes: a SID of 28 bytes makes an entry of 36. The size is taken after the replacement
        // above, as the new SID can differ in length.
        std::vector<BYTE> made(offsetof(ACCESS_ALLOWED_ACE, SidStart) + GetLengthSid(sid));
        auto* inherited = reinterpret_cast<ACCESS_ALLOWED_ACE*>(made.data());
        inherited->Header.AceType = header->AceType;
        // No other flag is kept: a file passes nothing on, and an inherit-only entry would not
        // apply to the file itself.
        inherited->Header.AceFlags = INHERITED_ACE;
        inherited->Header.AceSize = static_cast<WORD>(made.size());
        inherited->Mask = ace->Mask;
        MapGenericMask(&inherited->Mask, &mapping);
        if (!::CopySid(GetLengthSid(sid), &inherited->SidStart, sid)) return {};
        size += static_cast<DWORD>(made.size());
        aces.push_back(std::move(made));
    }
    // A null folder DACL ends up here too, since the loop does not run for it.
    if (aces.empty()) {
        const std::vector<BYTE> fallback = ProcessTokenInformation(TokenDefaultDacl);
        if (fallback.empty()) return {};
        const ACL* dacl = reinterpret_cast<const TOKEN_DEFAULT_DACL*>(fallback.data())->DefaultDacl;
        return dacl != nullptr ? CopyOfAcl(dacl) : std::vector<BYTE>();
    }
    std::vector<BYTE> acl(size);
    if (!InitializeAcl(reinterpret_cast<ACL*>(acl.data()), size, ACL_REVISION)) return {};
    for (std::vector<BYTE>& ace : aces) {
        // MAXDWORD appends, which keeps the folder's order of entries; access checks go through
        // them in order, so denying and allowing ones must not change places.
        if (!AddAce(reinterpret_cast<ACL*>(acl.data()), ACL_REVISION, MAXDWORD, ace.data(),
                    static_cast<DWORD>(ace.size())))
            return {};
    }
    return acl;
}

}  // namespace

FolderSecurity::FolderSecurity(BYTE trusteeInheritance,
                               const std::vector<std::vector<BYTE>>& moreAces) {
    Build(SetupTrustees(), trusteeInheritance, moreAces, false);
}

FolderSecurity::FolderSecurity(const PrivateFolderRights& rights) {
    Build(SidsOf(rights.trustees), OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, {},
          rights.highIntegrity);
}

void FolderSecurity::Build(const std::vector<std::vector<BYTE>>& trustees, BYTE trusteeInheritance,
                           const std::vector<std::vector<BYTE>>& moreAces, bool highIntegrity) {
    if (trustees.empty()) return;
    DWORD aclSize = sizeof(ACL);
    for (const std::vector<BYTE>& sid : trustees)
        aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + static_cast<DWORD>(sid.size());
    for (const std::vector<BYTE>& ace : moreAces) aclSize += static_cast<DWORD>(ace.size());
    acl_.resize(aclSize);
    ACL* acl = reinterpret_cast<ACL*>(acl_.data());
    if (!InitializeAcl(acl, aclSize, ACL_REVISION)) return;
    for (const std::vector<BYTE>& sid : trustees) {
        if (!AddAccessAllowedAceEx(acl, ACL_REVISION, trusteeInheritance, GENERIC_ALL,
                                   const_cast<BYTE*>(sid.data())))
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
    if (highIntegrity) {
        // A label up to the process's own level needs no privilege to be set
        // on what it makes; an elevated process is at high integrity or above.
        std::vector<BYTE> high(SECURITY_MAX_SID_SIZE);
        DWORD sidSize = static_cast<DWORD>(high.size());
        if (!CreateWellKnownSid(WinHighLabelSid, nullptr, high.data(), &sidSize)) return;
        const DWORD labelSize =
            sizeof(ACL) + sizeof(SYSTEM_MANDATORY_LABEL_ACE) - sizeof(DWORD) + sidSize;
        labelAcl_.resize(labelSize);
        ACL* label = reinterpret_cast<ACL*>(labelAcl_.data());
        if (!InitializeAcl(label, labelSize, ACL_REVISION) ||
            !AddMandatoryAce(label, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                             SYSTEM_MANDATORY_LABEL_NO_WRITE_UP, high.data()) ||
            !SetSecurityDescriptorSacl(&descriptor_, TRUE, label, FALSE)) {
            return;
        }
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    ready_ = true;
}

// A folder with a null DACL gives an empty result as well. If one entry cannot be read, those
// already collected are dropped, so the caller does not get part of a list.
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
        // Copied by its own size, so an entry of any type keeps all its fields, and it outlives
        // the descriptor freed on return. Flags 0x13 (files, folders, inherited) become 0x09
        // (files, inherit only).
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

// Asks by handle, so the answer is about the folder that was opened, whatever its name leads to
// now. Anything that cannot be read makes the answer false.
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
    // A null DACL, which lets everyone in, leaves the list empty just as a DACL without entries
    // does; the flag passed at the end tells the two apart.
    for (DWORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, index, reinterpret_cast<void**>(&header))) return false;
        AceFacts ace;
        ace.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
        ace.kind = header->AceType == ACCESS_ALLOWED_ACE_TYPE  ? AceFacts::Kind::kAllowed
                   : header->AceType == ACCESS_DENIED_ACE_TYPE ? AceFacts::Kind::kDenied
                                                               : AceFacts::Kind::kOther;
        // The SID is read only from an allowing entry, whose layout is known here; for the other
        // kinds the trustee is false.
        ace.trustee = ace.kind == AceFacts::Kind::kAllowed &&
                      IsTrustee(&reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->SidStart, trustees);
        aces.push_back(ace);
    }
    return IsSetupsOwnSecurity(IsTrustee(owner, trustees), dacl != nullptr, aces);
}

// The pointer returned belongs to this object and holds until it is asked about another folder or
// destroyed. Folder names are compared exactly, so another spelling of the same folder is worked
// out anew.
PSECURITY_DESCRIPTOR FileRightsIn::For(const std::string& folder) {
    if (!acl_.empty() && folder == folder_) return &descriptor_;
    // Emptied before anything can fail, so that no later call takes the previous folder's list for
    // a known one.
    acl_.clear();
    LocalMemory parent;
    PACL parentDacl = nullptr;
    if (GetNamedSecurityInfoA(
            folder.c_str(), SE_FILE_OBJECT,
            OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
            nullptr, nullptr, &parentDacl, nullptr, &parent.memory) != ERROR_SUCCESS) {
        return nullptr;
    }
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    GENERIC_MAPPING mapping = FileMapping();
    PSECURITY_DESCRIPTOR made = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    // A file, not a folder; nobody's rights are checked: only the DACL is used.
    if (CreatePrivateObjectSecurityEx(parent.memory, nullptr, &made, nullptr, FALSE,
                                      SEF_DACL_AUTO_INHERIT | SEF_AVOID_OWNER_CHECK |
                                          SEF_AVOID_PRIVILEGE_CHECK | SEF_AVOID_OWNER_RESTRICTION,
                                      token, &mapping)) {
        // The DACL lies inside the descriptor just made, so it has to be copied before that is
        // destroyed.
        BOOL present = FALSE, defaulted = FALSE;
        PACL dacl = nullptr;
        DWORD revision = 0;
        if (GetSecurityDescriptorDacl(made, &present, &dacl, &defaulted) && present &&
            dacl != nullptr && GetSecurityDescriptorControl(made, &control, &revision))
            acl_ = CopyOfAcl(dacl);
        (void)DestroyPrivateObjectSecurity(&made);
    }
    CloseHandle(token);
    if (acl_.empty()) {
        // parentDacl points into `parent`, which is still held here.
        acl_ = InheritedFileAcl(parentDacl);
        control = SE_DACL_AUTO_INHERITED;  // its entries are marked inherited
    }
    // Set as it stands, not through the functions that work the folder's
    // entries in again: those read the file's name and its folder's rights
    // anew for every file.
    if (acl_.empty() || !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<PACL>(acl_.data()),
                                   FALSE) ||
        !SetSecurityDescriptorControl(&descriptor_, SE_DACL_AUTO_INHERITED,
                                      control & SE_DACL_AUTO_INHERITED)) {
        // Without this, the next call for the folder remembered in folder_ would return a
        // descriptor that was not completed.
        acl_.clear();
        return nullptr;
    }
    folder_ = folder;
    return &descriptor_;
}

}  // namespace qs
