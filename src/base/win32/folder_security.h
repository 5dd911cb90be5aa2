// The rights of setup's own folders (the uninstaller's copy's in the temporary
// folder, the staging folder in the installation folder): this process's user,
// SYSTEM and the Administrators may use them, nobody else may put anything into
// them, and nothing is taken over from the folder they are made in.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/core/private_folder_rules.h"

namespace qs {

// A security descriptor for a new folder: a protected DACL that gives the
// trustees (SetupTrustees) every right, with the inheritance flags given, then
// the ACEs given, as they are.
class FolderSecurity {
  public:
    explicit FolderSecurity(BYTE trusteeInheritance,
                            const std::vector<std::vector<BYTE>>& moreAces = {});
    // The rights of a private folder: its trustees' ACEs and its label, both
    // passed on to everything made in it.
    explicit FolderSecurity(const PrivateFolderRights& rights);
    FolderSecurity(const FolderSecurity&) = delete;
    FolderSecurity& operator=(const FolderSecurity&) = delete;

    // Null when the rights could not be put together: no folder is made then.
    SECURITY_ATTRIBUTES* Attributes() { return ready_ ? &attributes_ : nullptr; }

  private:
    void Build(const std::vector<std::vector<BYTE>>& trustees, BYTE trusteeInheritance,
               const std::vector<std::vector<BYTE>>& moreAces, bool highIntegrity);

    std::vector<BYTE> acl_;
    std::vector<BYTE> labelAcl_;
    SECURITY_DESCRIPTOR descriptor_ = {};
    SECURITY_ATTRIBUTES attributes_ = {};
    bool ready_ = false;
};

// The ACEs of the folder's DACL that a file made in it inherits, as ACEs that
// only pass those rights on to files: a folder that holds files on their way
// into that folder, and lets nobody else in itself, gives them the rights of a
// file made there. Empty when the folder's DACL cannot be read.
std::vector<std::vector<BYTE>> AcesInheritedByFiles(const std::string& folder);

// Whether the folder (opened with READ_CONTROL) is one that setup made: owned
// by a trustee, and open to the trustees alone (ACEs that only pass rights on
// to what is made in it aside). A folder that someone else made, whatever its
// name, is not.
bool IsSetupsOwnFolder(HANDLE folder);

// The DACL that a file made in a folder gets there, put together as the system
// does when it makes the file (the folder's entries that pass on to files,
// with the token's defaults where it has none), for a file moved in from a
// folder whose rights it still carries. The last folder asked about is kept:
// one folder receives many files in a row.
class FileRightsIn {
  public:
    FileRightsIn() = default;
    FileRightsIn(const FileRightsIn&) = delete;
    FileRightsIn& operator=(const FileRightsIn&) = delete;

    // A descriptor with that DACL alone, marked as inherited the way the
    // system marks a new file's, to be set on the file as it is: null when the
    // folder's rights cannot be read or the new ones made.
    PSECURITY_DESCRIPTOR For(const std::string& folder);

  private:
    std::string folder_;
    std::vector<BYTE> acl_;  // empty when not known
    SECURITY_DESCRIPTOR descriptor_ = {};
};

}  // namespace qs
