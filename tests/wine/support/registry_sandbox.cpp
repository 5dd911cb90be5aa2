/*
 * Points four predefined registry roots of this process at empty keys under one scratch key of
 * HKEY_CURRENT_USER, and gives tests short calls to write and read values. The constructor builds
 * the scratch tree and then redirects the roots; the destructor does the reverse. The value
 * helpers know nothing of the sandbox and work through whatever root they are given.
 */
#include "support/registry_sandbox.h"

#include <cstdio>
#include <iterator>
#include <optional>

#include "base/win32/registry.h"

namespace qs::test {
namespace {

struct Redirected {
    HKEY root;
    const char* name;
};
const Redirected kRoots[] = {
    {HKEY_LOCAL_MACHINE, "HKLM"},
    {HKEY_CURRENT_USER, "HKCU"},
    {HKEY_USERS, "HKU"},
    {HKEY_CLASSES_ROOT, "HKCR"},
};

}  // namespace

RegistrySandbox::RegistrySandbox() {
    char name[96];
    // Process id and tick count keep the trees of test programs that run at the same time apart.
    std::snprintf(name, sizeof name, "Software\\QuillshotTests\\%lu-%lu", GetCurrentProcessId(),
                  GetTickCount());
    root_ = name;
    // Every scratch key is made before any root is redirected: once
    // HKEY_CURRENT_USER is, the keys made through it would land inside its own
    // scratch key.
    HKEY scratch = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, root_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &scratch, nullptr);
    HKEY keys[std::size(kRoots)] = {};
    for (size_t i = 0; i < std::size(kRoots); ++i) {
        RegCreateKeyExA(scratch, kRoots[i].name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &keys[i],
                        nullptr);
    }
    RegCloseKey(scratch);
    for (size_t i = 0; i < std::size(kRoots); ++i) {
        // The override keeps its own reference to the key, so this handle can be closed at once.
        RegOverridePredefKey(kRoots[i].root, keys[i]);
        RegCloseKey(keys[i]);
    }
}

RegistrySandbox::~RegistrySandbox() {
    // The roots come back first: root_ is a path below the real HKEY_CURRENT_USER, and through the
    // redirected one the deletion would miss it.
    for (const Redirected& r : kRoots) RegOverridePredefKey(r.root, nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str());
}

void SetRegString(HKEY root, const std::string& path, const char* value, const std::string& data) {
    WriteRegString(root, path, value, data);
}

void SetRegValue(HKEY root, const std::string& path, const char* value, DWORD type,
                 const std::string& bytes) {
    UniqueKey key = CreateRegKey(root, path);
    // The bytes go in exactly as given, with no terminator added and whatever the type says.
    RegSetValueExA(key.Get(), value, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
}

bool RegKeyExists(HKEY root, const std::string& path) {
    return static_cast<bool>(OpenRegKey(root, path, KEY_READ));
}

std::optional<std::string> GetRegString(HKEY root, const std::string& path, const char* value) {
    UniqueKey key = OpenRegKey(root, path, KEY_READ);
    if (!key) return std::nullopt;
    DWORD size = 0;
    if (RegQueryValueExA(key.Get(), value, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::string data(size, '\0');
    RegQueryValueExA(key.Get(), value, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                     &size);
    // The stored size may count a terminator: "abc" held in 4 bytes is cut to 3. Data without one
    // stays whole.
    data.resize(strnlen(data.c_str(), size));
    return data;
}

}  // namespace qs::test
