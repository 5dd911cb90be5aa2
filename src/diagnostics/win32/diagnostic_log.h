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
    enum class Opening {
        kReplace,  // a new file, or one of that name written anew (OpenFileToRewrite)
        kAppend,   // an existing file, written on at its end
    };

    // Opens the file. False when it cannot be made or opened, or is not one to
    // write (a link, a file with other names: see OpenFileToRewrite);
    // GetLastError says why. Others may read it while it is open.
    bool Open(const std::string& path, Opening opening);
    bool IsOpen() const { return static_cast<bool>(file_); }
    const std::string& Path() const { return path_; }

    // A line of text in the ANSI code page, written in UTF-8 with CR LF.
    // Nothing when no file is open. A line that cannot be written is passed
    // over: the log tells what happened, it never changes it.
    void Write(std::string_view line);
    void Write(const std::vector<std::string>& lines);

    void Close();

  private:
    UniqueFile file_;
    std::string path_;
};

// The process's one diagnostic log, closed until a role opens it.
DiagnosticLog& TheDiagnosticLog();

}  // namespace qs
