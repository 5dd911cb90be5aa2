/*
 * Converts text between code pages by way of UTF-16, strictly or leniently. WideExactly and
 * NarrowExactly refuse what they cannot carry over, and Recode chains the two; Widen and
 * TextToShow let the system put in substitutes. Each conversion first asks for the length, then
 * fills a string of that size. Empty text is answered beforehand, because the system calls treat a
 * length of 0 as an error.
 */
#include "base/win32/code_pages.h"

#include <windows.h>

#include "base/core/narrow_path.h"

namespace qs {

std::optional<std::wstring> WideExactly(std::string_view text, unsigned codePage) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(),
                            length) != length)
        return std::nullopt;
    return wide;
}

std::optional<std::string> NarrowExactly(std::wstring_view text, unsigned codePage) {
    if (text.empty()) return std::string();
    // CP_ACP is only an alias. Unresolved, an ANSI code page that is UTF-8 would miss the test
    // below and be called with a default-character pointer, which the system refuses for UTF-8.
    if (codePage == CP_ACP) codePage = GetACP();
    const int size = static_cast<int>(text.size());
    // UTF-8 holds every character; a lone surrogate is no character. Any other
    // code page says when it had to use its default character, and may not
    // pick a look-alike.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL replaced = FALSE;
    BOOL* usedDefault = utf8 ? nullptr : &replaced;
    const int length =
        WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, usedDefault);
    if (length <= 0 || replaced) return std::nullopt;
    std::string narrow(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(codePage, flags, text.data(), size, narrow.data(), length, nullptr,
                            usedDefault) != length ||
        replaced)
        return std::nullopt;
    return narrow;
}

unsigned ProcessCodePage() {
    return GetACP();
}

unsigned SystemAnsiCodePage() {
    static const unsigned codePage = [] {
        DWORD value = 0;
        // With LOCALE_RETURN_NUMBER the answer is a DWORD written over the text buffer, whose size
        // is still counted in wchar_t: 4 / 2 = 2. A locale without an ANSI code page answers 0, so
        // that case falls back to GetACP as a failure does.
        if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT,
                           LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPWSTR>(&value), sizeof value / sizeof(wchar_t)) == 0 ||
            value == 0)
            return static_cast<DWORD>(GetACP());
        return value;
    }();
    return codePage;
}

bool RunsInUtf8() {
    return ProcessCodePage() == CP_UTF8;
}

std::optional<std::string> Recode(std::string_view text, unsigned from, unsigned to) {
    if (from == to) return std::string(text);
    std::optional<std::wstring> wide = WideExactly(text, from);
    if (!wide) return std::nullopt;
    return NarrowExactly(*wide, to);
}

std::optional<std::string> NarrowExactly(std::wstring_view text) {
    return NarrowExactly(text, CP_ACP);
}

std::wstring Widen(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // Without MB_ERR_INVALID_CHARS malformed bytes do not fail the call, so a result does not
    // prove the text valid. An empty result for text that is not empty means the call failed.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string TextToShow(std::string_view text, unsigned codePage) {
    // Here and at each failure below the bytes come back as they were given, so the caller still
    // has something to show.
    if (text.empty() || codePage == GetACP()) return std::string(text);
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (length <= 0) return std::string(text);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    const int narrowLength =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (narrowLength <= 0) return std::string(text);
    std::string narrow(static_cast<size_t>(narrowLength), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, narrow.data(), narrowLength, nullptr,
                        nullptr);
    return narrow;
}

std::optional<std::string> NarrowPath(const std::wstring& path) {
    // The short form is passed as a function, so the file system need not be asked when the exact
    // conversion is enough.
    return ChooseNarrowPath(NarrowExactly(path), [&path]() -> std::optional<std::string> {
        const DWORD length = GetShortPathNameW(path.c_str(), nullptr, 0);
        if (length == 0) return std::nullopt;
        std::wstring shortPath(length, L'\0');
        const DWORD written = GetShortPathNameW(path.c_str(), shortPath.data(), length);
        // The first call counts the terminating zero and the second does not: "C:\A" gives 5, then
        // 4. A result of 5 or more would mean that the path needed more room by the second call.
        if (written == 0 || written >= length) return std::nullopt;
        shortPath.resize(written);
        return NarrowExactly(shortPath);
    });
}

}  // namespace qs
