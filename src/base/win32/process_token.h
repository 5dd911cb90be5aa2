// What this process's access token says of it.
#pragma once

#include <windows.h>

#include <vector>

#include "base/core/private_folder_rules.h"

namespace qs {

// One class of the token's information (TOKEN_USER, TOKEN_GROUPS...), in a
// buffer of the size it takes; empty when the token cannot be read.
std::vector<BYTE> ProcessTokenInformation(TOKEN_INFORMATION_CLASS which);

// A copy of a SID that outlives the buffer it lies in; empty when it is not
// valid.
std::vector<BYTE> CopySid(PSID sid);

// Those whom setup's own folders let in: this process's user, SYSTEM and the
// Administrators, in this order; empty when one of them cannot be named.
std::vector<std::vector<BYTE>> SetupTrustees();

// The SIDs of the trustees, in their order; empty when one cannot be named.
std::vector<std::vector<BYTE>> SidsOf(const std::vector<Trustee>& trustees);

// Whether this process runs elevated: with the full token of an administrator
// (under admin approval, after the elevation prompt), or as SYSTEM. A token
// that cannot be asked counts as elevated, whose rules are the stricter.
bool ProcessIsElevated();

}  // namespace qs
