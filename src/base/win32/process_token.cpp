/*
 * Reads this process's own access token and copies SIDs into byte vectors that own their storage;
 * SetupTrustees joins both into a list that is complete or empty.
 */
#include "base/win32/process_token.h"

#include "base/win32/handles.h"

namespace qs {

std::vector<BYTE> ProcessTokenInformation(TOKEN_INFORMATION_CLASS which) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    UniqueHandle owner(token);
    // Asked without a buffer, the call fails but sets the size; zero means it gave none.
    DWORD size = 0;
    (void)GetTokenInformation(token, which, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token, which, buffer.data(), size, &size)) return {};
    return buffer;
}

std::vector<BYTE> CopySid(PSID sid) {
    if (sid == nullptr || !IsValidSid(sid)) return {};
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

std::vector<std::vector<BYTE>> SetupTrustees() {
    std::vector<std::vector<BYTE>> sids;
    const std::vector<BYTE> user = ProcessTokenInformation(TokenUser);
    if (user.empty()) return {};
    // The SID pointer leads into `user`, so the bytes are copied out before that buffer goes.
    sids.push_back(CopySid(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid));
    if (sids.back().empty()) return {};
    for (WELL_KNOWN_SID_TYPE type : {WinLocalSystemSid, WinBuiltinAdministratorsSid}) {
        std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
        DWORD size = static_cast<DWORD>(sid.size());
        if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
        // Cut to the real length: SYSTEM's S-1-5-18 takes 12 bytes, 8 plus 4 for its one
        // sub-authority.
        sid.resize(size);
        sids.push_back(std::move(sid));
    }
    return sids;
}

}  // namespace qs
