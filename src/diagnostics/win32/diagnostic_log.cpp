#include "diagnostics/win32/diagnostic_log.h"

#include <windows.h>

#include "base/win32/code_pages.h"
#include "base/win32/file_entry.h"

namespace qs {

bool DiagnosticLog::Open(const std::string& path) {
    Close();
    // Setup writes it with administrator rights where others may have put a
    // link: it is made as setup makes its own files.
    file_ = OpenFileToRewrite(path);
    return static_cast<bool>(file_);
}

bool DiagnosticLog::Adopt(HANDLE handedDown) {
    Close();
    if (handedDown == nullptr || handedDown == INVALID_HANDLE_VALUE ||
        GetFileType(handedDown) != FILE_TYPE_DISK) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    file_.Reset(handedDown);
    SeekToEnd();
    return true;
}

void DiagnosticLog::SeekToEnd() {
    if (file_) (void)SetFilePointerEx(file_.Get(), LARGE_INTEGER{}, nullptr, FILE_END);
}

void DiagnosticLog::Write(std::string_view line) {
    if (!file_) return;
    // The log is UTF-8 whatever the process's code page: a text that is not
    // valid in it goes as it is rather than not at all.
    std::string text = Recode(line, CP_ACP, CP_UTF8).value_or(std::string(line));
    text += "\r\n";
    DWORD written = 0;
    (void)WriteFile(file_.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void DiagnosticLog::Write(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Write(line);
}

void DiagnosticLog::Close() {
    file_.Reset();
}

DiagnosticLog& TheDiagnosticLog() {
    static DiagnosticLog log;
    return log;
}

}  // namespace qs
