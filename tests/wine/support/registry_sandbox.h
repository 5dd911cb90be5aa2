#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "base/win32/handles.h"

namespace qs::test {

// For the life of the object, this process's HKEY_LOCAL_MACHINE,
// HKEY_CURRENT_USER, HKEY_USERS and HKEY_CLASSES_ROOT are empty keys of a
// scratch tree, which is removed afterwards. Other processes see the real
// registry.
//
// Under this Wine, HKEY_CLASSES_ROOT opened through the 32-bit view
// (KEY_WOW64_32KEY, as the program's registry helpers open every key) is not
// redirected: it reaches the prefix's real HKLM\Software\Classes\Wow6432Node.
// Code that works on HKEY_CLASSES_ROOT takes a sandbox key in its place for
// tests (see the classes root of base/win32/effects.h).
class RegistrySandbox {
  public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

  private:
    std::string root_;
};

// Test helpers over the (sandboxed) registry, through the program's own view.
void SetRegString(HKEY root, const std::string& path, const char* value, const std::string& data);
void SetRegValue(HKEY root, const std::string& path, const char* value, DWORD type,
                 const std::string& bytes);
bool RegKeyExists(HKEY root, const std::string& path);
// The value's text, or nothing when it is missing.
std::optional<std::string> GetRegString(HKEY root, const std::string& path, const char* value);

}  // namespace qs::test
