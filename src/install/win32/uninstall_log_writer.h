// The uninstall log in the installation folder, as setup writes it. It is a
// contract with the uninstaller, which replays it line by line to remove the
// installation: the package's install script, copied in whole, then setup's
// own lines after an empty line (the program group it made, each shortcut it
// saved). This is its one writer; nothing else, and nothing that reports on
// the installation, ever goes into it.
//
// Whatever setup places is named in the log before it is placed, so that the
// uninstaller, run after an installation that was killed or ran out of room
// at any point, removes it: before the installation places anything, the log
// becomes the script followed by what the earlier log names that the script
// does not (install/core/log_ahead.h); each program group and shortcut is
// added before it is made; once the installation has run to its end, the log
// becomes the script and the lines of what setup made, as it always was. The
// log is each time written whole under a name of its own and renamed over the
// one there (FilePlacer::PlaceContents), so that it only ever holds a whole
// log: the earlier one, or the new one.
#pragma once

#include <string>
#include <vector>

#include "base/core/failure_record.h"
#include "install/win32/file_placement.h"

namespace qs {

class UninstallLogWriter {
  public:
    // The log in the installation folder, for the install script at
    // `scriptPath`. A line that cannot be written is noted in `failures` with
    // the system's reason.
    UninstallLogWriter(const std::string& installFolder, std::string scriptPath,
                       FailureRecord& failures);

    const std::string& Path() const { return path_; }

    // Writes the log before the installation places anything: the script,
    // then what the earlier log names and the script does not. Makes the
    // installation folder when it is not there. Once it has been written, true
    // at once. False when it could not be written (the earlier log is then as
    // it was): nothing may be placed.
    [[nodiscard]] bool WriteAhead(FilePlacer& placer);
    bool WrittenAhead() const { return writtenAhead_; }

    // Records the program group's folder ("Made Dir: ") before setup makes it,
    // so that the uninstaller removes it once it is empty; the log keeps it
    // whether or not setup makes it. False when the line could not be
    // written: then the group is not made.
    [[nodiscard]] bool AddProgramGroup(const std::string& folder);

    // Records a shortcut ("Shell Link: ") before setup saves it. False when the
    // line could not be written: then it is not saved.
    [[nodiscard]] bool AddShortcut(const std::string& linkPath);
    // The shortcut has been saved: the log keeps it. One that was not is left
    // out of the log at the end, so that removal never deletes one that setup
    // did not make.
    void ShortcutSaved(const std::string& linkPath);

    // The log as the installation leaves it: the script, an empty line, and
    // setup's own lines. False when it could not be written; the log written
    // ahead then stays, which names all of it and more.
    bool Finish(FilePlacer& placer);

  private:
    bool Append(const std::string& line);

    const std::string folder_;
    const std::string scriptPath_;
    FailureRecord& failures_;
    const std::string path_;
    bool writtenAhead_ = false;
    // Setup's own lines that the log keeps, in their order.
    std::vector<std::string> ownLines_;
};

}  // namespace qs
