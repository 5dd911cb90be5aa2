/*
 * Reads the running process's access token and hands SIDs out as byte buffers the caller owns.
 * SidsOf takes the user's SID from ProcessTokenInformation through CopySid and has the system
 * build the other two. Failure comes back as an empty vector, except in ProcessIsElevated, which
 * answers true.
 */
#include "base/win32/process_token.h"

#include "base/win32/handles.h"

namespace qs {

std::vector<BYTE> ProcessTokenInformation(TOKEN_INFORMATION_CLASS which) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    UniqueHandle owner(token);
    DWORD size = 0;
    (void)GetTokenInformation(token, which, nullptr, 0, &size);
    // The call without a buffer is expected to fail and only tells the size; still zero, there is
    // nothing to read.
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
    return SidsOf({Trustee::kUser, Trustee::kSystem, Trustee::kAdministrators});
}

std::vector<std::vector<BYTE>> SidsOf(const std::vector<Trustee>& trustees) {
    std::vector<std::vector<BYTE>> sids;
    for (Trustee trustee : trustees) {
        std::vector<BYTE> sid;
        switch (trustee) {
            case Trustee::kUser: {
                const std::vector<BYTE> user = ProcessTokenInformation(TokenUser);
                // The SID pointer leads into `user`, which ends with this case, hence the copy.
                if (!user.empty())
                    sid = CopySid(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
                break;
            }
            case Trustee::kSystem:
            case Trustee::kAdministrators: {
                sid.resize(SECURITY_MAX_SID_SIZE);
                DWORD size = static_cast<DWORD>(sid.size());
                const WELL_KNOWN_SID_TYPE type =
                    trustee == Trustee::kSystem ? WinLocalSystemSid : WinBuiltinAdministratorsSid;
                if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
                // Cut to the length written: from 68 bytes to 12 for SYSTEM, 16 for the
                // Administrators.
                sid.resize(size);
                break;
            }
        }
        if (sid.empty()) return {};
        sids.push_back(std::move(sid));
    }
    // An empty list of trustees also gives an empty result, just as a failure does.
    return sids;
}

bool ProcessIsElevated() {
    const std::vector<BYTE> elevation = ProcessTokenInformation(TokenElevation);
    // A failed query's empty buffer stops here, before the cast would read past it.
    if (elevation.size() < sizeof(TOKEN_ELEVATION)) return true;
    return reinterpret_cast<const TOKEN_ELEVATION*>(elevation.data())->TokenIsElevated != 0;
}

}  // namespace qs
