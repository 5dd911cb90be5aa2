// A folder of the program's own in the temporary folder, for a program that
// runs from there (the uninstaller's copy): its name and who may write to it.
// The temporary folder is shared (C:\Windows\Temp with everyone, a user's own
// with that user's unelevated programs), and what an elevated program starts
// from there must be what it put there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// How many random names are tried before giving up. Nobody can take a random
// name in advance: one that is taken is met only when someone sees it made,
// and another is tried then.
constexpr int kPrivateFolderNameAttempts = 16;

// The folder's name: the prefix, 64 random bits as 16 hexadecimal digits, and
// ".tmp" (so "uni3FA4C2D9E0B71865.tmp").
std::string PrivateFolderName(std::string_view prefix, uint64_t random);

enum class Trustee {
    kUser,            // the process's own user
    kSystem,          // SYSTEM
    kAdministrators,  // the Administrators group
};

// Who may use the folder and what is made in it, with every right; nobody
// else gets any.
struct PrivateFolderRights {
    std::vector<Trustee> trustees;
    // A mandatory label of high integrity that forbids writing from below it:
    // the same user's unelevated programs (medium) cannot write there either.
    bool highIntegrity = false;
    bool operator==(const PrivateFolderRights&) const = default;
};

// An elevated run makes the folder for SYSTEM and the Administrators alone, at
// high integrity: under admin approval the user's own account is also that of
// the user's unelevated programs, which must not be able to put anything where
// the elevated program runs from. A run that is not elevated has no more than
// the user's rights to protect: the user, SYSTEM and the Administrators.
PrivateFolderRights PrivateFolderRightsFor(bool elevated);

}  // namespace qs
