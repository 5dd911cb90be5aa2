// The uninstall log in the installation folder, as setup writes it. It is a
// contract with the uninstaller, which replays it line by line to remove the
// installation: the package's install script, copied in whole, then setup's
// own lines after an empty line (the program group it made, each shortcut it
// saved). This is its one writer; nothing else, and nothing that reports on
// the installation, ever goes into it.
#pragma once

#include <string>

#include "base/core/failure_record.h"
#include "install/win32/file_placement.h"

namespace qs {

class UninstallLogWriter {
  public:
    // The log in the installation folder. A line that cannot be written is
    // noted in `failures` with the system's reason.
    UninstallLogWriter(const std::string& installFolder, FailureRecord& failures);

    const std::string& Path() const { return path_; }

    // Copies the install script in from the placer's package folder as the
    // log, replacing the previous one (a copy that fails leaves that one
    // whole), then starts setup's own lines. True when the whole script is
    // there.
    bool CopyScript(FilePlacer& placer);

    // Records the program group's folder ("Made Dir: "), whether or not setup
    // made it, so that the uninstaller removes it once it is empty.
    void AddProgramGroup(const std::string& folder);

    // Records a shortcut that setup saved ("Shell Link: ").
    void AddShortcut(const std::string& linkPath);

  private:
    void Append(const std::string& line);

    const std::string folder_;
    FailureRecord& failures_;
    std::string path_;
};

}  // namespace qs
