// The read-only questions setup asks of the system before it installs. None of
// them writes or shows anything; every failure gives an empty text.
#pragma once

#include <string>

namespace qs {

// The product's key under HKEY_LOCAL_MACHINE (32-bit view), with "Path" and
// "AllUsers" of the last installation.
constexpr char kProductKey[] = "SOFTWARE\\Brackenfold\\Quillshot 6";
// The App Paths key of the product's executable; its default value is the
// executable's full path.
constexpr char kProductAppPathKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Qshot6.exe";

// The folder of an earlier installation ("Path", else App Paths), without a
// trailing backslash; empty when none is registered.
std::string FindInstalledFolder();

// The system's Program Files folder ("ProgramFilesDir", else the drive of the
// Windows directory followed by "Program Files"), without a trailing backslash.
std::string GetDefaultProgramFilesFolder();

// The folder of the running program: the package folder that setup runs from.
std::string GetSourceFolder();

}  // namespace qs
