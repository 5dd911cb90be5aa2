#include "log/win32/log_file.h"

#include <windows.h>

#include <algorithm>

#include "base/win32/ansi_code_page.h"
#include "base/win32/code_pages.h"
#include "base/win32/file_entry.h"
#include "log/core/line_encoding.h"

namespace qs {

namespace {

// A log may name itself as a file to remove: it can be deleted while it is read,
// and goes when the reader closes it.
HANDLE OpenForReading(const std::string& path) {
    if (!FitsPathBuffer(path)) return INVALID_HANDLE_VALUE;
    return CreateFileA(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// How much of the end of a file one read looks at for Ctrl-Z bytes.
constexpr DWORD kTailBytes = 512;

// A script copied with "copy /a", or saved by an old editor, ends in a Ctrl-Z;
// a file padded to whole records ends in many. They are cut off, the last
// kTailBytes at a time.
void CutTrailingCtrlZ(HANDLE file) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return;
    while (size.QuadPart > 0) {
        char tail[kTailBytes];
        const DWORD wanted = static_cast<DWORD>(std::min<LONGLONG>(size.QuadPart, kTailBytes));
        LARGE_INTEGER start;
        start.QuadPart = size.QuadPart - wanted;
        DWORD read = 0;
        if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) ||
            !ReadFile(file, tail, wanted, &read, nullptr) || read != wanted) {
            return;
        }
        DWORD marks = 0;
        while (marks < read && tail[read - 1 - marks] == kCtrlZ) ++marks;
        if (marks == 0) return;
        size.QuadPart -= marks;
        if (!SetFilePointerEx(file, size, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) return;
        if (marks < read) return;
    }
}

// Whether the file begins with the UTF-8 mark: it is read from its start.
bool IsUtf8Log(HANDLE file) {
    char start[3] = {};
    DWORD read = 0;
    return SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) &&
           ReadFile(file, start, sizeof start, &read, nullptr) &&
           IsUtf8File(std::string_view(start, read));
}

}  // namespace

std::string LogLineBytes(const std::string& text, bool utf8File) {
    const unsigned process = ProcessCodePage();
    if (!utf8File) {
        if (std::optional<std::string> ansi = Recode(text, process, SystemAnsiCodePage()))
            return *ansi;
    }
    std::optional<std::string> utf8 = Recode(text, process, CP_UTF8);
    if (!utf8) return text;  // not valid in its own code page: written as it came
    return utf8File ? *utf8 : std::string(kUtf8Mark) + *utf8;
}

LogFileReader::LogFileReader(const std::string& path)
    : file_(OpenForReading(path)), reader_(NewReader()) {}

LineReader LogFileReader::NewReader() {
    return LineReader([this](char* buffer, size_t capacity) -> size_t {
        DWORD read = 0;
        if (!file_ ||
            !ReadFile(file_.Get(), buffer, static_cast<DWORD>(capacity), &read, nullptr)) {
            return 0;
        }
        return read;
    });
}

std::optional<std::string> LogFileReader::Next() {
    std::optional<std::string> line = reader_.Next();
    unreadable_ = false;
    if (!line) return line;
    if (firstLine_) {
        utf8File_ = IsUtf8File(*line);
        firstLine_ = false;
    }
    const MarkedLine marked = ReadMark(*line, utf8File_);
    lastKind_ = ClassifyLine(marked.text);
    const unsigned codePage =
        marked.encoding == LineEncoding::kUtf8 ? CP_UTF8 : SystemAnsiCodePage();
    std::optional<std::string> text = Recode(marked.text, codePage, ProcessCodePage());
    if (!text) {
        unreadable_ = true;
        return std::string();
    }
    return text;
}

void LogFileReader::Rewind() {
    if (file_) SetFilePointer(file_.Get(), 0, nullptr, FILE_BEGIN);
    reader_ = NewReader();
    firstLine_ = true;
    utf8File_ = false;
    unreadable_ = false;
}

bool AppendLogLine(const std::string& path, const std::string& text) {
    if (!FitsPathBuffer(path)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    // A link in the log's place is opened as the link itself and not written
    // to: the installation folder may be open to others, and the link's
    // target is not the product's. (Where the link is followed all the same,
    // the handle is elsewhere than the log's name.)
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return false;
    BY_HANDLE_FILE_INFORMATION opened;
    if (!GetFileInformationByHandle(file.Get(), &opened)) return false;
    if ((opened.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        FollowedLink(file.Get(), path)) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    CutTrailingCtrlZ(file.Get());
    const std::string encoded = LogLineBytes(text, IsUtf8Log(file.Get()));
    // Text mode: every line end is written as CR LF.
    std::string line;
    for (char c : encoded) {
        if (c == '\n') line += '\r';
        line += c;
    }
    line += "\r\n";
    DWORD written = 0;
    if (!SetFilePointerEx(file.Get(), LARGE_INTEGER{}, nullptr, FILE_END)) return false;
    if (!WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
        return false;
    if (written != line.size()) {
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    return true;
}

}  // namespace qs
