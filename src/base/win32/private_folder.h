// A folder of the program's own in the temporary folder, for a program that
// runs from there (the uninstaller's copy). The temporary folder is shared:
// others may have made anything there under any name, and a SYSTEM agent's
// C:\Windows\Temp is open to everyone. So the folder is made fresh under a
// name nobody can take in advance, never taken over, and held open for as long
// as it is used; only its trustees can write to it (see
// base/core/private_folder_rules.h).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/win32/handles.h"

namespace qs {

class PrivateFolder {
  public:
    PrivateFolder() = default;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Makes the folder in the temporary folder, named from the prefix and the
    // system's random numbers (PrivateFolderName), and holds it open, shared
    // neither for deletion nor for renaming: nobody can put anything else in
    // its place meanwhile. A name that is taken is never used; another is
    // tried. With `deleteAtRestart`, the file named as the folder (File) and
    // then the folder are queued for deletion at the next restart before the
    // folder is made: a program killed at any point leaves nothing of them for
    // ever. False when no folder could be made (GetLastError says why).
    [[nodiscard]] bool Make(std::string_view prefix, bool deleteAtRestart);

    const std::string& Path() const { return path_; }
    HANDLE Handle() const { return folder_.Get(); }
    // The name of the one file the folder is made for, the folder's own name,
    // and its full path.
    std::string FileName() const;
    std::string File() const;

  private:
    std::string path_;
    UniqueFile folder_;
};

// The single file's stub's unpack folder (and qspack's on Windows), as they
// have always been made; it goes with the stub: a name from the system's
// temporary naming (the prefix, four hex digits, ".tmp") that is not taken
// already, for this user, SYSTEM and the Administrators. Empty when none could
// be made.
std::string NewPrivateFolder(std::string_view prefix);

}  // namespace qs
