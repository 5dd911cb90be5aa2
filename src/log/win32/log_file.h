// Reading and appending the install script and the uninstall log.
#pragma once

#include <optional>
#include <string>

#include "base/win32/handles.h"
#include "log/core/log_lines.h"

namespace qs {

// A script or log opened for reading line by line by the common reading rules.
// A file that cannot be opened reads as empty. The file is read as it goes, a
// few kilobytes at a time, and closed with the object. Each line arrives in the
// process's code page, turned from the file's (log/core/line_encoding.h).
class LogFileReader {
  public:
    explicit LogFileReader(const std::string& path);
    // The reader refers to this object: it stays where it was made.
    LogFileReader(const LogFileReader&) = delete;
    LogFileReader& operator=(const LogFileReader&) = delete;

    bool IsOpen() const { return static_cast<bool>(file_); }
    // The next line, or nothing at the end of the file. A line whose text the
    // process's code page cannot hold arrives empty, which no reader acts on,
    // and LastLineUnreadable() says so.
    std::optional<std::string> Next();
    bool LastLineUnreadable() const { return unreadable_; }
    // Whether the last line is a later piece of a longer line of the file
    // (LineReader::Continues).
    bool LastLineContinues() const { return reader_.Continues(); }
    // The kind of the last line by its prefix, readable or not.
    LineKind LastLineKind() const { return lastKind_; }
    // Back to the first line, for a second pass over the file.
    void Rewind();

  private:
    LineReader NewReader();

    UniqueFile file_;
    LineReader reader_;
    bool firstLine_ = true;
    bool utf8File_ = false;
    bool unreadable_ = false;
    LineKind lastKind_ = LineKind::None;
};

// The bytes of a line (in the process's code page) as a file of the log
// format takes them, without its line end: in UTF-8 when the file is UTF-8
// (begins with the mark), else in the system's ANSI code page when it holds the
// text, else as a line marked UTF-8 (log/core/line_encoding.h).
std::string LogLineBytes(const std::string& text, bool utf8File);

// Appends the text (in the process's code page) and a line end (CR LF) to the
// file, making it when missing, as LogLineBytes has it.
// Ctrl-Z bytes at the end of the file go first, as the C runtime's append mode
// drops one: every reader stops at a Ctrl-Z, and would never see the line.
// Every line is written by its own open, append and close; the file is never held
// open. False when the line could not be written whole (a file that cannot be
// opened, a full disk); GetLastError says why.
bool AppendLogLine(const std::string& path, const std::string& text);

}  // namespace qs
