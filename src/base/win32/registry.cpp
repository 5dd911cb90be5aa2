#include "base/win32/registry.h"

#include <cstring>
#include <cwchar>

#include "base/win32/code_pages.h"

namespace qs {

UniqueKey OpenRegKey(HKEY root, const std::string& path, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, access | kRegistryView, &key) != ERROR_SUCCESS) {
        return UniqueKey();
    }
    return UniqueKey(key);
}

UniqueKey CreateRegKey(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    const LONG result = RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS | kRegistryView, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(result));
        return UniqueKey();
    }
    return UniqueKey(key);
}

bool DeleteRegKey(HKEY root, const std::string& path) {
    return RegDeleteKeyExA(root, path.c_str(), kRegistryView, 0) == ERROR_SUCCESS;
}

std::string ReadRegistryString(HKEY root, const std::string& path, const std::string& value) {
    UniqueKey key = OpenRegKey(root, path, KEY_READ);
    return key ? QueryRegString(key.Get(), value.c_str(), kRegistryReadLimit) : std::string();
}

std::string ReadShellFolder(bool allUsers, const char* ShellFolderNames::*folder) {
    return ReadRegistryString(allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kShellFoldersKey,
                              ShellFoldersOf(allUsers).*folder);
}

namespace {

// A string value (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) up to its first zero,
// in UTF-16 as the registry keeps it; nothing for a value of another type, or
// none at all.
std::optional<std::wstring> WideStringValue(HKEY key, const char* value, bool& found) {
    const std::wstring name = value != nullptr ? Widen(value) : std::wstring();
    const wchar_t* valueName = value != nullptr ? name.c_str() : nullptr;
    DWORD type = 0;
    DWORD size = 0;
    found = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    if (!found || (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ))
        return std::nullopt;
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    DWORD read = size;
    if (RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                         &read) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(wcsnlen(data.c_str(), read / sizeof(wchar_t)));
    return data;
}

}  // namespace

std::string QueryRegString(HKEY key, const char* value, DWORD capacity) {
    bool found = false;
    if (std::optional<std::wstring> wide = WideStringValue(key, value, found)) {
        // Text is read in UTF-16 and given in the process's code page: a path
        // that code page cannot spell comes in its short form, or not at all,
        // never with question marks. The value fits the buffer as Windows
        // counts it: in bytes of an ANSI code page, in UTF-16 units for UTF-8.
        std::optional<std::string> text = NarrowPath(*wide);
        if (!text) return {};
        const size_t length = RunsInUtf8() ? wide->size() : text->size();
        return length < capacity ? *text : std::string();
    }
    if (!found) return {};
    // Any other type is read as the bytes it holds, up to a zero.
    std::string buffer(capacity, '\0');
    DWORD size = capacity;
    if (RegQueryValueExA(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS) {
        return {};
    }
    // A value that fills the whole buffer has no room left for its end.
    size_t length = strnlen(buffer.data(), capacity);
    return length < capacity ? buffer.substr(0, length) : std::string();
}

std::optional<std::string> SubkeyName(HKEY key, DWORD index) {
    constexpr DWORD kKeyNameBuffer = 512;  // the longest key name is 255 characters
    char name[kKeyNameBuffer] = {};
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::string(name, strnlen(name, sizeof name));
}

void ForEachUserHive(const std::function<void(HKEY)>& visit) {
    for (DWORD index = 0; std::optional<std::string> hive = SubkeyName(HKEY_USERS, index);
         ++index) {
        if (UniqueKey user = OpenRegKey(HKEY_USERS, *hive, KEY_ALL_ACCESS)) visit(user.Get());
    }
}

bool WriteRegString(HKEY root, const std::string& path, const char* value,
                    const std::string& data) {
    UniqueKey key = CreateRegKey(root, path);
    return key && SetStringValue(key.Get(), value, data);
}

bool WriteRegDword(HKEY root, const std::string& path, const char* value, uint32_t data) {
    UniqueKey key = CreateRegKey(root, path);
    if (!key) return false;
    const DWORD number = data;
    const LONG result = RegSetValueExA(key.Get(), value, 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&number), sizeof number);
    if (result != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(result));
    return result == ERROR_SUCCESS;
}

bool SetStringValue(HKEY key, const char* value, const std::string& data) {
    const LONG result =
        RegSetValueExA(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>(data.size() + 1));
    if (result != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(result));
    return result == ERROR_SUCCESS;
}

}  // namespace qs
