#include "install/win32/path_facts.h"

#include <winternl.h>

#include <cstring>

#include "base/win32/ntdll_function.h"

namespace qs {
namespace {

// The file functions' "A" forms read a name into a buffer of this many wide
// characters, the terminating one included, and refuse longer names.
constexpr USHORT kNarrowNameCapacity = MAX_PATH + 1;

// What the query reports for a name that is not there.
constexpr LONG kNameNotFound = static_cast<LONG>(0xC0000034);  // STATUS_OBJECT_NAME_NOT_FOUND
constexpr LONG kPathNotFound = static_cast<LONG>(0xC000003A);  // STATUS_OBJECT_PATH_NOT_FOUND

// ntdll's own path and attribute functions, which the file functions of kernel32
// are made of: GetFileAttributesA is the narrow name read into a wide one, that
// turned into a native path, and NtQueryAttributesFile; the "full" form of that
// query also reports the size and the change time.
class NativeQueries {
  public:
    NativeQueries() {
        ansiToWide_ = NtdllFunction<StringToWide>("RtlAnsiStringToUnicodeString");
        oemToWide_ = NtdllFunction<StringToWide>("RtlOemStringToUnicodeString");
        dosToNative_ = NtdllFunction<DosToNative>("RtlDosPathNameToNtPathName_U");
        free_ = NtdllFunction<FreeString>("RtlFreeUnicodeString");
        query_ = NtdllFunction<QueryFull>("NtQueryFullAttributesFile");
    }

    std::optional<PathFacts> LookAt(const std::string& path) const {
        // As the file functions read a name: up to its first NUL.
        const size_t length = std::strlen(path.c_str());
        // (A name of more than two bytes a character would not fit either.)
        if (!ansiToWide_ || !oemToWide_ || !dosToNative_ || !free_ || !query_ ||
            length >= kNarrowNameCapacity * 2) {
            return AttributesOnly(path);
        }
        ANSI_STRING narrow;
        narrow.Buffer = const_cast<char*>(path.c_str());
        narrow.Length = static_cast<USHORT>(length);
        narrow.MaximumLength = static_cast<USHORT>(length + 1);
        wchar_t wideBuffer[kNarrowNameCapacity];
        UNICODE_STRING wide;
        wide.Buffer = wideBuffer;
        wide.Length = 0;
        wide.MaximumLength = sizeof wideBuffer;
        // With the code page that the file functions use in this process.
        const LONG read = AreFileApisANSI() ? ansiToWide_(&wide, &narrow, FALSE)
                                            : oemToWide_(&wide, &narrow, FALSE);
        if (read < 0 || wide.Length / sizeof(wchar_t) >= kNarrowNameCapacity)
            return AttributesOnly(path);
        wideBuffer[wide.Length / sizeof(wchar_t)] = L'\0';

        UNICODE_STRING native = {};
        if (!dosToNative_(wideBuffer, &native, nullptr, nullptr)) return AttributesOnly(path);
        OBJECT_ATTRIBUTES object = {};
        object.Length = sizeof object;
        object.ObjectName = &native;
        object.Attributes = OBJ_CASE_INSENSITIVE;
        FILE_NETWORK_OPEN_INFORMATION info = {};
        const LONG status = query_(&object, &info);
        free_(&native);
        if (status == kNameNotFound || status == kPathNotFound) return std::nullopt;
        // Devices and the like are answered by the attribute function in its
        // own way.
        if (status < 0) return AttributesOnly(path);
        return PathFacts{.attributes = info.FileAttributes,
                         .figures = true,
                         .size = info.EndOfFile.QuadPart,
                         .created = info.CreationTime.QuadPart,
                         .written = info.LastWriteTime.QuadPart,
                         .changed = info.ChangeTime.QuadPart};
    }

  private:
    // Whatever cannot be asked here exactly as the file functions ask it is
    // left to them, and comes without figures.
    static std::optional<PathFacts> AttributesOnly(const std::string& path) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
        return PathFacts{.attributes = attributes};
    }

    using StringToWide = LONG NTAPI(UNICODE_STRING*, const ANSI_STRING*, BOOLEAN);
    using DosToNative = BOOLEAN NTAPI(const wchar_t*, UNICODE_STRING*, const wchar_t**, void*);
    using FreeString = void NTAPI(UNICODE_STRING*);
    using QueryFull = LONG NTAPI(const OBJECT_ATTRIBUTES*, FILE_NETWORK_OPEN_INFORMATION*);
    StringToWide* ansiToWide_ = nullptr;
    StringToWide* oemToWide_ = nullptr;
    DosToNative* dosToNative_ = nullptr;
    FreeString* free_ = nullptr;
    QueryFull* query_ = nullptr;
};

}  // namespace

std::optional<PathFacts> LookAt(const std::string& path) {
    static const NativeQueries queries;
    return queries.LookAt(path);
}

bool DifferentFiles(const PathFacts& a, const PathFacts& b) {
    if (!a.figures || !b.figures) return false;
    return a.size != b.size || a.created != b.created || a.written != b.written ||
           a.changed != b.changed;
}

}  // namespace qs
