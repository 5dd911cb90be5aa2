#include "base/win32/private_folder.h"

#include "base/win32/folder_security.h"
#include "base/win32/module_path.h"

namespace qs {
namespace {

// How many names are tried for the folder before giving up: a name that is
// taken already may have been prepared by someone else.
constexpr int kFolderNameAttempts = 256;

}  // namespace

std::string NewPrivateFolder(std::string_view prefix) {
    const std::string temporary = GetTemporaryFolder();
    if (temporary.empty()) return {};
    // Everything to this user, SYSTEM and the Administrators, and nothing to
    // anyone else; inherited by what is made inside it.
    FolderSecurity security(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    if (!security.Attributes()) return {};
    const std::string namePrefix(prefix);
    // The system's temporary naming makes the name from a number without making
    // a file when the number is given; it starts where this process's ID and the
    // clock point, so that two programs seldom try the same names.
    UINT number = (GetCurrentProcessId() ^ GetTickCount()) & 0xFFFF;
    for (int attempt = 0; attempt < kFolderNameAttempts;
         ++attempt, number = (number + 1) & 0xFFFF) {
        if (number == 0) number = 1;  // 0 would make a file
        const std::string path = TemporaryFileName(temporary, namePrefix, number);
        if (path.empty()) return {};
        // Made here, or not used at all: one that exists is someone else's.
        if (CreateDirectoryA(path.c_str(), security.Attributes())) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

}  // namespace qs
