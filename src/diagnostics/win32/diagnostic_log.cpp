#include "diagnostics/win32/diagnostic_log.h"

#include <windows.h>

namespace qs {

bool DiagnosticLog::Open(const std::string& path, Opening opening) {
    Close();
    // Appending goes to the end of the file whatever else writes there.
    const DWORD access = opening == Opening::kAppend ? FILE_APPEND_DATA : GENERIC_WRITE;
    const DWORD disposition = opening == Opening::kAppend ? OPEN_EXISTING : CREATE_ALWAYS;
    file_.Reset(CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) return false;
    path_ = path;
    return true;
}

void DiagnosticLog::Write(std::string_view line) {
    if (!file_) return;
    std::string text = Utf8FromAnsi(line);
    text += "\r\n";
    DWORD written = 0;
    (void)WriteFile(file_.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void DiagnosticLog::Write(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Write(line);
}

void DiagnosticLog::Close() {
    file_.Reset();
    path_.clear();
}

DiagnosticLog& TheDiagnosticLog() {
    static DiagnosticLog log;
    return log;
}

std::string Utf8FromAnsi(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (wide <= 0) return std::string(text);
    std::wstring utf16(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, utf16.data(), wide);
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string(text);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

}  // namespace qs
