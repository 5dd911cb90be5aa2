// Reading and writing registry values through the program's registry view, in
// a sandbox of this process.
#include "base/win32/registry.h"

#include <gtest/gtest.h>

#include "support/registry_sandbox.h"

namespace qs::test {
namespace {

// Checks how strings pass between the registry helpers and the stored bytes. Each test makes its
// sandbox before it touches HKEY_LOCAL_MACHINE; one then stores raw bytes and reads them as text,
// the other writes text and looks at the stored type and size.
const char kKey[] = "SOFTWARE\\Brackenfold\\Quillshot 6";

TEST(ReadRegistryString, ReadsTextsBelowTheLimitOfAnyType) {
    RegistrySandbox sandbox;
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
        std::string expected;
    };
    // A text may have 259 characters, with or without an ending zero; from 260 on the result is
    // empty, not shortened. The explicit lengths keep the zero in the bytes: 8 characters and the
    // zero make 9.
    const Case cases[] = {
        {"plain", REG_SZ, std::string("C:\\Tools\0", 9), "C:\\Tools"},
        {"expandable, unexpanded", REG_EXPAND_SZ, std::string("%APPDATA%\0", 10), "%APPDATA%"},
        {"259 characters", REG_SZ, std::string(259, 'a') + '\0', std::string(259, 'a')},
        {"260 characters", REG_SZ, std::string(260, 'a') + '\0', ""},
        {"1000 characters", REG_SZ, std::string(1000, 'a') + '\0', ""},
        {"260 bytes without an end", REG_BINARY, std::string(260, 'b'), ""},
        {"259 bytes without an end", REG_BINARY, std::string(259, 'b'), std::string(259, 'b')},
        {"a number", REG_DWORD, std::string("B\0\0\0", 4), "B"},
        {"empty", REG_SZ, std::string("\0", 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRegValue(HKEY_LOCAL_MACHINE, kKey, c.name, c.type, c.bytes);
        EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kKey, c.name), c.expected);
    }
    // A missing value or key reads like an empty one, so the result cannot tell them apart.
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kKey, "missing"), "");
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", "Path"), "");
}

TEST(WriteRegString, StoresAStringWithItsEndAndMakesTheKey) {
    RegistrySandbox sandbox;
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, kKey, "Path", "C:\\Q"));
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, kKey, nullptr, "default"));
    UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, kKey, KEY_READ);
    ASSERT_TRUE(key);
    DWORD type = 0, size = 0;
    // Without a data buffer the call reports just type and size: 4 characters and the zero make 5.
    RegQueryValueExA(key.Get(), "Path", nullptr, &type, nullptr, &size);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 5u);
    // The empty name reads the default value, written above under a null name.
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kKey, ""), "default");
}

}  // namespace
}  // namespace qs::test
