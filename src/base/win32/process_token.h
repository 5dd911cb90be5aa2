// What this process's access token says of it.
#pragma once

#include <windows.h>

#include <vector>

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

}  // namespace qs
