#include "base/win32/process_token.h"

#include "base/win32/handles.h"

namespace qs {

std::vector<BYTE> ProcessTokenInformation(TOKEN_INFORMATION_CLASS which) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    UniqueHandle owner(token);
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

}  // namespace qs
