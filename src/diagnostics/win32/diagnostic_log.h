// The diagnostic log's file: one per run, named by "-log", written line by line
// as the run goes, so that what a run did up to a crash or a kill is there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/win32/handles.h"

namespace qs {

class DiagnosticLog {
  public:
    // Opens the file: a new file, or one of that name written anew. False when
    // it cannot be made or opened, or is not one to write (a link, a file with
    // other names: see OpenFileToRewrite); GetLastError says why. Others may
    // read it while it is open.
    bool Open(const std::string& path);
    // Writes on at the end of the log that another run of this program opened
    // and handed down (the uninstaller to its copy), never opening its name
    // again. False, and the handle not taken, when it is no file on a disk: a
    // number on a command line may name any handle of the process.
    bool Adopt(HANDLE handedDown);
    bool IsOpen() const { return static_cast<bool>(file_); }
    // The file's handle, to be handed down; null when none is open.
    HANDLE Handle() const { return file_ ? file_.Get() : nullptr; }
    // Moves on to the end of the file, after what another process wrote into
    // it through the handle handed down.
    void SeekToEnd();

    // A line of text in the ANSI code page, written in UTF-8 with CR LF.
    // Nothing when no file is open. A line that cannot be written is passed
    // over: the log tells what happened, it never changes it.
    void Write(std::string_view line);
    void Write(const std::vector<std::string>& lines);

    void Close();

  private:
    UniqueFile file_;
};

// The process's one diagnostic log, closed until a role opens it.
DiagnosticLog& TheDiagnosticLog();

}  // namespace qs
