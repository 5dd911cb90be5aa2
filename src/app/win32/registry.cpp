/*
 * Opens, creates, deletes, reads and writes registry keys, adding kRegistryView to each access so
 * that all of them work on the same view. Failures come back as an empty UniqueKey, an empty
 * string or false, without the error code.
 */
#include "app/win32/registry.h"

#include <cstring>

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
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS | kRegistryView, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return UniqueKey();
    }
    return UniqueKey(key);
}

bool DeleteRegKey(HKEY root, const std::string& path) {
    // Fails on a key that still has subkeys.
    return RegDeleteKeyExA(root, path.c_str(), kRegistryView, 0) == ERROR_SUCCESS;
}

std::string ReadRegistryString(HKEY root, const std::string& path, const std::string& value) {
    UniqueKey key = OpenRegKey(root, path, KEY_READ);
    // A missing key, a failed query and an empty value all look the same to the caller.
    if (!key) return {};
    // Stored strings may lack a terminating null; the zero fill ends any value shorter than the
    // buffer.
    char buffer[kRegistryReadLimit] = {};
    DWORD size = sizeof buffer;
    if (RegQueryValueExA(key.Get(), value.c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) {
        return {};
    }
    // A value that fills the whole buffer has no room left for its end.
    size_t length = strnlen(buffer, sizeof buffer);
    return length < sizeof buffer ? std::string(buffer, length) : std::string();
}

bool WriteRegString(HKEY root, const std::string& path, const char* value,
                    const std::string& data) {
    UniqueKey key = CreateRegKey(root, path);
    // The size counts the terminating null: "abc" is stored as 4 bytes.
    return key &&
           RegSetValueExA(key.Get(), value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace qs
