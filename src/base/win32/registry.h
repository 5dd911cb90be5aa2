// Registry access. The program is a 32-bit program: on 64-bit Windows its keys
// under HKEY_LOCAL_MACHINE\SOFTWARE are those of the 32-bit view, and every key
// it opens, makes or deletes goes through here with that view, so the 64-bit
// build finds and leaves exactly what the 32-bit one does.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/core/product_keys.h"
#include "base/win32/handles.h"

namespace qs {

constexpr REGSAM kRegistryView = KEY_WOW64_32KEY;

// Values are read into a buffer of this many bytes; a value that does not fit
// it with its terminating zero reads as empty.
constexpr DWORD kRegistryReadLimit = 260;

UniqueKey OpenRegKey(HKEY root, const std::string& path, REGSAM access);
// Creates the key, with its missing parents, or opens it. On failure, as for
// the writes below, GetLastError says why.
UniqueKey CreateRegKey(HKEY root, const std::string& path);
// Deletes a key that has no sub-keys (its values go with it).
bool DeleteRegKey(HKEY root, const std::string& path);

// A registry value as text, whatever its type; empty when the key or value is
// missing, or the value holds kRegistryReadLimit bytes or more.
std::string ReadRegistryString(HKEY root, const std::string& path, const std::string& value);

// One of the shell's folders of a scope, as ReadRegistryString reads it:
// everyone's from HKEY_LOCAL_MACHINE, the user's own from HKEY_CURRENT_USER
// (`folder` is &ShellFolderNames::programs, desktop or startup).
std::string ReadShellFolder(bool allUsers, const char* ShellFolderNames::*folder);

// A value of an open key as text, whatever its type, read into `capacity`
// bytes (UTF-16 units where the process runs in UTF-8); empty when it is
// missing or does not fit them with its terminating zero. A string that the
// process's code page cannot spell comes as a path's short form, or empty.
std::string QueryRegString(HKEY key, const char* value, DWORD capacity);

// The name of the key's sub-key at the index; nothing when enumeration ends or
// fails there.
std::optional<std::string> SubkeyName(HKEY key, DWORD index);

// Visits every loaded user hive under HKEY_USERS (the current user's among
// them), opened with full access; a hive that does not open is passed over.
void ForEachUserHive(const std::function<void(HKEY)>& visit);

// Sets a string value (REG_SZ, stored with its terminating zero), making the key
// when needed. No value name sets the key's default value.
bool WriteRegString(HKEY root, const std::string& path, const char* value, const std::string& data);

// Sets a number (REG_DWORD), making the key when needed.
bool WriteRegDword(HKEY root, const std::string& path, const char* value, uint32_t data);

// Sets a string value of an open key, as WriteRegString does.
bool SetStringValue(HKEY key, const char* value, const std::string& data);

}  // namespace qs
