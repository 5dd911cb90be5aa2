/*
 * Loads texts from the program's string table and turns system error codes into readable text.
 * SystemErrorText falls back on a string of the table, filled with the number, when the system
 * offers nothing.
 */
#include "ui/win32/string_table.h"

#include <vector>

#include "base/core/format_text.h"
#include "base/core/string_ids.h"

namespace qs {

std::string LoadResString(UINT id) {
    // With a zero buffer size LoadStringW hands out the resource text itself,
    // so strings of any length load whole.
    const wchar_t* text = nullptr;
    // The text handed out belongs to the module and need not end in a zero, so it is not freed and
    // its length goes along with it below.
    int length = LoadStringW(GetModuleHandleA(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) return {};
    // This call only measures. As the length is explicit, no terminating zero is counted and the
    // size fits the string exactly.
    int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::string LoadResString(UINT id, size_t capacity) {
    std::vector<char> buffer(capacity + 1, '\0');
    int length =
        LoadStringA(GetModuleHandleA(nullptr), id, buffer.data(), static_cast<int>(capacity));
    return std::string(buffer.data(), length > 0 ? static_cast<size_t>(length) : 0);
}

std::string SystemErrorText(DWORD error) {
    char* text = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // On failure the pointer stays null and the reason empty. Otherwise the text is copied before
    // the system's buffer is freed.
    std::string reason(text != nullptr ? text : "", text != nullptr ? length : 0);
    if (text != nullptr) LocalFree(text);
    while (!reason.empty() && static_cast<unsigned char>(reason.back()) <= ' ') reason.pop_back();
    if (!reason.empty()) return reason;
    return FormatText(LoadResString(IDS_ERROR_NUMBER), static_cast<unsigned>(error));
}

}  // namespace qs
