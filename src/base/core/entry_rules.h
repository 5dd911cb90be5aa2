// What setup and the uninstaller may do with a name they meet where others can
// write (an installation folder outside Program Files, a Desktop, Downloads),
// decided from what an open of the name as itself showed. The Win32 side
// (base/win32/file_entry.*, base/win32/folder_security.*) gathers the facts;
// the rules live here, so that the cases this Wine never shows (a link to a
// file with its reparse point, a folder that someone else owns) are tested
// all the same.
#pragma once

#include <vector>

namespace qs {

// A name where a file is expected, as opened without following a link.
struct EntryFacts {
    bool reparsePoint = false;  // a link in Windows' eyes
    bool followed = false;  // the handle is elsewhere than the name: a link followed all the same
    unsigned names = 1;     // how many names the file has (0: not known)
    bool readOnlyOrHidden = false;
};

enum class EntryDeletionRule {
    kDeleteAsLink,     // the link itself goes, its attributes as they are
    kDelete,           // a plain file with nothing in the way
    kClearThenDelete,  // read-only or hidden are cleared first, and back if it stays
    kLeaveLink,        // only what it points to would go: it stays
    kLeaveSharedFile,  // its attributes are its other names' too: not changed, so it stays
};

EntryDeletionRule DeletionRuleFor(const EntryFacts& facts);

// Whether a file may be read as the file it names (carried settings): no link
// of either kind, and no other name through which someone else's file is it.
bool IsPlainFile(const EntryFacts& facts);

// One entry of a folder's DACL, as far as the question below needs it.
struct AceFacts {
    enum class Kind { kAllowed, kDenied, kOther };
    Kind kind = Kind::kAllowed;
    bool inheritOnly = false;  // passes rights on to what is made inside, gives none on the folder
    bool trustee = false;  // names one of setup's trustees (the user, SYSTEM, the Administrators)
};

// Whether a folder that is there already is one that setup made: owned by a
// trustee, and letting nobody else in (entries that only pass rights on to
// what is made in it, and denials, aside). A DACL that cannot be read, or
// none (everyone let in), is no such folder.
bool IsSetupsOwnSecurity(bool ownerIsTrustee, bool hasDacl, const std::vector<AceFacts>& aces);

}  // namespace qs
