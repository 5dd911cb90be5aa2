#include "install/win32/uninstall_log_writer.h"

#include <windows.h>

#include <string_view>
#include <utility>

#include "base/core/product_files.h"
#include "base/core/text_reader.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/file_attributes.h"
#include "base/win32/handles.h"
#include "install/core/log_ahead.h"
#include "install/core/placement_rules.h"
#include "log/core/line_encoding.h"
#include "log/core/log_lines.h"
#include "log/win32/log_file.h"

namespace qs {
namespace {

// Bytes on their way into the log, written a piece of this size at a time,
// not a line at a time.
constexpr size_t kWritePiece = 64 * 1024;

// What is read of the script at a time.
constexpr DWORD kReadPiece = 64 * 1024;

// The lines of the earlier log in the log written ahead come after this one,
// which no reader acts on.
constexpr std::string_view kEarlierLinesHeading =
    "# Of the earlier installation, until this one is complete: what its log names and this "
    "script does not.";

class LogOutput {
  public:
    explicit LogOutput(HANDLE file) : file_(file) {}

    [[nodiscard]] bool Add(std::string_view bytes) {
        buffer_.append(bytes);
        return buffer_.size() < kWritePiece || Flush();
    }
    [[nodiscard]] bool AddLine(std::string_view bytes) { return Add(bytes) && Add("\r\n"); }

    [[nodiscard]] bool Flush() {
        DWORD written = 0;
        if (!buffer_.empty() && !WriteFile(file_, buffer_.data(),
                                           static_cast<DWORD>(buffer_.size()), &written, nullptr))
            return false;
        if (written != buffer_.size()) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        buffer_.clear();
        return true;
    }

  private:
    HANDLE file_;
    std::string buffer_;
};

// The install script as every reader of it sees it, into the log: its bytes
// up to its first Ctrl-Z, which ends it for every reader (what follows one no
// reader has ever seen, and setup's own lines after it would be unseen too),
// then the line end that makes sure setup's own lines start on a line of
// their own. Whether it is UTF-8 throughout goes to `utf8`.
bool CopyScript(const std::string& script, LogOutput& out, bool& utf8) {
    UniqueFile file(CreateFileA(script.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    std::string piece(kReadPiece, '\0');
    std::string start;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), piece.data(), kReadPiece, &read, nullptr)) return false;
        const std::string_view bytes(piece.data(), read);
        if (start.size() < kUtf8Mark.size())
            start.append(bytes.substr(0, kUtf8Mark.size() - start.size()));
        const size_t end = bytes.find(kCtrlZ);
        if (!out.Add(bytes.substr(0, end))) return false;
        if (read == 0 || end != std::string_view::npos) break;
    }
    utf8 = IsUtf8File(start);
    return out.Add("\r\n");
}

}  // namespace

UninstallLogWriter::UninstallLogWriter(const std::string& installFolder, std::string scriptPath,
                                       FailureRecord& failures)
    : folder_(installFolder),
      scriptPath_(std::move(scriptPath)),
      failures_(failures),
      path_(JoinPath(folder_, kUninstallLogName)) {}

bool UninstallLogWriter::WriteAhead(FilePlacer& placer) {
    if (writtenAhead_) return true;
    // Run from the installation folder, setup installs from the log itself,
    // which names all that it places.
    if (SameFolderText(FolderWithSeparator(placer.SourceFolder(), AnsiLeadBytes()),
                       FolderWithSeparator(folder_, AnsiLeadBytes()), AnsiLeadBytes())) {
        writtenAhead_ = PathExists(path_);
        return writtenAhead_;
    }
    // The script that has placed nothing has not made the folder either.
    if (!PathExists(folder_)) MakeFolderChain(folder_);
    // The script's lines are kept only to be told from the earlier log's: a
    // fresh installation has none to tell them from.
    LogAhead ahead(AnsiLeadBytes());
    const bool earlierThere = PathExists(path_);
    if (earlierThere) {
        LogFileReader script(scriptPath_);
        while (std::optional<std::string> line = script.Next()) ahead.TakeScriptLine(*line);
    }
    writtenAhead_ = placer.PlaceContents(kUninstallLogName, [&](HANDLE file) {
        LogOutput out(file);
        bool utf8 = false;
        if (!CopyScript(scriptPath_, out, utf8)) return false;
        if (!earlierThere) return out.Flush();
        // The earlier log is read as the uninstaller reads it: a line that this
        // Windows cannot spell is one it would not act on either. It is closed
        // before the new log is renamed over it.
        LogFileReader earlier(path_);
        bool headed = false;
        while (std::optional<std::string> line = earlier.Next()) {
            if (earlier.LastLineUnreadable() || !ahead.TakeEarlierLine(*line)) continue;
            if (!headed && !out.AddLine(kEarlierLinesHeading)) return false;
            headed = true;
            if (!out.AddLine(LogLineBytes(*line, utf8))) return false;
        }
        for (const std::string& line : ahead.FolderLinesOnceMore()) {
            if (!out.AddLine(LogLineBytes(line, utf8))) return false;
        }
        return out.Flush();
    });
    return writtenAhead_;
}

bool UninstallLogWriter::AddProgramGroup(const std::string& folder) {
    std::string line = std::string(LinePrefix(LineKind::MadeDir)) + folder;
    if (!Append(line)) return false;
    ownLines_.push_back(std::move(line));
    return true;
}

bool UninstallLogWriter::AddShortcut(const std::string& linkPath) {
    return Append(std::string(LinePrefix(LineKind::ShellLink)) + linkPath);
}

void UninstallLogWriter::ShortcutSaved(const std::string& linkPath) {
    ownLines_.push_back(std::string(LinePrefix(LineKind::ShellLink)) + linkPath);
}

bool UninstallLogWriter::Finish(FilePlacer& placer) {
    return placer.PlaceContents(kUninstallLogName, [&](HANDLE file) {
        LogOutput out(file);
        bool utf8 = false;
        if (!CopyScript(scriptPath_, out, utf8)) return false;
        for (const std::string& line : ownLines_) {
            if (!out.AddLine(LogLineBytes(line, utf8))) return false;
        }
        return out.Flush();
    });
}

bool UninstallLogWriter::Append(const std::string& line) {
    if (AppendLogLine(path_, line)) return true;
    failures_.Note(path_, GetLastError());
    return false;
}

}  // namespace qs
