#include "pack/win32/sfx_unpack.h"

#include <fcntl.h>
#include <fdi.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/core/paths.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/code_pages.h"
#include "base/win32/file_attributes.h"
#include "base/win32/handles.h"
#include "base/win32/system_library.h"

namespace qs {
namespace {

// The name under which the cabinet API is given the cabinet: no file has it, so
// every open of it is an open of the payload inside the single file.
char kPayloadName[] = "|payload|";

// The cabinet API reads the cabinet a block's header (8 bytes) and a block
// (at most 32 KB) at a time, and writes each file 32 KB at a time. Each read at
// an offset is a system call and, under Wine, a server request too (the read's
// completion): 2.6 requests a file of the 2,000-file package, a third of all the
// stub made. The payload is read ahead, and a file's bytes are written, in
// pieces of this size instead.
constexpr size_t kIoPiece = 1 << 20;

// What the cabinet API's handles stand for: the payload (a window of the single
// file) or a file being unpacked.
struct Stream {
    HANDLE file = INVALID_HANDLE_VALUE;
    bool payload = false;
    uint64_t base = 0;  // the payload: where it starts in the file
    uint64_t size = 0;
    uint64_t position = 0;
    // The payload: the piece read ahead, and where it starts in the payload.
    // A file being unpacked: what is not written yet.
    std::vector<char> buffer;
    uint64_t bufferStart = 0;
};

// The single file whose payload the callbacks read; the API's callbacks carry
// no pointer of the caller's, so it is set for the duration of one unpacking.
struct PayloadSource {
    HANDLE file;
    SfxPayload payload;
};
PayloadSource* g_source = nullptr;

struct Unpacking {
    std::string folder;
    bool damaged = false;
    bool cannotWrite = false;
    bool pathTooLong = false;
    int files = 0;
    std::set<std::string> madeFolders;  // sub-folders made so far, by their names
};

bool ReadAt(HANDLE file, uint64_t offset, void* buffer, DWORD count, DWORD& read) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return ReadFile(file, buffer, count, &read, &at) != FALSE;
}

FNALLOC(Allocate) {
    return std::malloc(cb);
}
FNFREE(Free) {
    std::free(pv);
}

FNOPEN(Open) {
    (void)oflag;
    (void)pmode;
    if (g_source == nullptr || std::string_view(pszFile) != kPayloadName) return -1;
    auto* stream =
        new Stream{g_source->file, true, g_source->payload.offset, g_source->payload.size};
    return reinterpret_cast<INT_PTR>(stream);
}

// Reads from the piece read ahead, reading the next piece when the bytes
// asked for are not all in it.
FNREAD(Read) {
    auto* stream = reinterpret_cast<Stream*>(hf);
    if (!stream->payload) return static_cast<UINT>(-1);
    const uint64_t left = stream->size - std::min(stream->position, stream->size);
    const DWORD wanted = static_cast<DWORD>(std::min<uint64_t>(cb, left));
    const uint64_t end = stream->bufferStart + stream->buffer.size();
    if (stream->position < stream->bufferStart || stream->position + wanted > end) {
        stream->buffer.resize(
            static_cast<size_t>(std::min<uint64_t>(std::max<size_t>(kIoPiece, wanted), left)));
        DWORD read = 0;
        if (!stream->buffer.empty() &&
            !ReadAt(stream->file, stream->base + stream->position, stream->buffer.data(),
                    static_cast<DWORD>(stream->buffer.size()), read)) {
            stream->buffer.clear();
            return static_cast<UINT>(-1);
        }
        stream->buffer.resize(read);
        stream->bufferStart = stream->position;
    }
    const size_t from = static_cast<size_t>(stream->position - stream->bufferStart);
    const DWORD copied = static_cast<DWORD>(std::min<size_t>(wanted, stream->buffer.size() - from));
    std::copy_n(stream->buffer.data() + from, copied, static_cast<char*>(pv));
    stream->position += copied;
    return copied;
}

// Writes what a file being unpacked holds back.
bool Flush(Stream& stream) {
    DWORD written = 0;
    const DWORD count = static_cast<DWORD>(stream.buffer.size());
    const bool whole =
        count == 0 || (WriteFile(stream.file, stream.buffer.data(), count, &written, nullptr) &&
                       written == count);
    stream.buffer.clear();
    return whole;
}

FNWRITE(Write) {
    auto* stream = reinterpret_cast<Stream*>(hf);
    if (stream->payload) return static_cast<UINT>(-1);
    const auto* bytes = static_cast<const char*>(pv);
    stream->buffer.insert(stream->buffer.end(), bytes, bytes + cb);
    if (stream->buffer.size() >= kIoPiece && !Flush(*stream)) return static_cast<UINT>(-1);
    return cb;
}

FNCLOSE(Close) {
    auto* stream = reinterpret_cast<Stream*>(hf);
    if (!stream->payload) CloseHandle(stream->file);
    delete stream;
    return 0;
}

FNSEEK(Seek) {
    auto* stream = reinterpret_cast<Stream*>(hf);
    if (!stream->payload) return -1;
    int64_t origin = seektype == SEEK_SET   ? 0
                     : seektype == SEEK_CUR ? static_cast<int64_t>(stream->position)
                                            : static_cast<int64_t>(stream->size);
    int64_t position = origin + dist;
    if (position < 0 || position > static_cast<int64_t>(stream->size)) return -1;
    stream->position = static_cast<uint64_t>(position);
    return static_cast<LONG>(position);
}

// Makes the folders above a file of the cabinet, inside the unpacking folder;
// each once, since the cabinet lists a folder's files together.
// The name is read by characters: in a double-byte code page the second byte of
// one may be that of "\".
void MakeFoldersFor(Unpacking& unpacking, std::string_view name) {
    const LeadBytes& leadBytes = AnsiLeadBytes();
    for (size_t at = 0; at < name.size(); at = leadBytes.Next(name, at)) {
        if (name[at] != '\\' || leadBytes.Next(name, at) != at + 1) continue;
        std::string folder(name.substr(0, at));
        if (!unpacking.madeFolders.insert(folder).second) continue;
        (void)CreateDirectoryA(JoinPath(unpacking.folder, folder).c_str(), nullptr);
    }
}

// A name of the cabinet in the code page of this process's narrow calls, which
// is what setup reads its files' names in. A name that the cabinet marks as
// UTF-8 (libgcab marks every name beyond ASCII so) is read so; any other is in
// the ANSI code page it was packed in, the system's. A name marked as UTF-8
// that is none is a damaged cabinet; one that this process's code page has no
// character for cannot be unpacked here.
std::variant<std::string, UnpackResult> NameForSetup(const char* name, bool utf8) {
    if (utf8 && !WideExactly(name, CP_UTF8)) return UnpackResult::Damaged;
    std::optional<std::string> recoded =
        Recode(name, utf8 ? CP_UTF8 : SystemAnsiCodePage(), ProcessCodePage());
    if (!recoded) return UnpackResult::CannotWrite;
    return *std::move(recoded);
}

// Whether a file of the cabinet failed to be made because of the cabinet
// itself: its name is that of a folder that an earlier name needed, or one of
// its folders is a file unpacked earlier. The folder is new and holds nothing
// but what the cabinet put there.
bool ClashesWithEarlierName(const Unpacking& unpacking, std::string_view name) {
    if (FolderExists(JoinPath(unpacking.folder, name))) return true;
    const LeadBytes& leadBytes = AnsiLeadBytes();
    for (size_t at = 0; at < name.size(); at = leadBytes.Next(name, at)) {
        if (name[at] != '\\' || leadBytes.Next(name, at) != at + 1) continue;
        const DWORD attributes =
            GetFileAttributesA(JoinPath(unpacking.folder, name.substr(0, at)).c_str());
        if (Exists(attributes) && !IsFolder(attributes)) return true;
    }
    return false;
}

INT_PTR NewFile(Unpacking& unpacking, std::string_view name) {
    if (!IsSafeCabinetName(name, AnsiLeadBytes())) {
        unpacking.damaged = true;
        return -1;
    }
    const std::string path = JoinPath(unpacking.folder, name);
    if (!FitsPathBuffer(path)) {
        unpacking.pathTooLong = true;
        return -1;
    }
    MakeFoldersFor(unpacking, name);
    // A new file in a new folder.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // A name that is there already is a name that the cabinet holds twice.
        const bool damaged =
            GetLastError() == ERROR_FILE_EXISTS || ClashesWithEarlierName(unpacking, name);
        (damaged ? unpacking.damaged : unpacking.cannotWrite) = true;
        return -1;
    }
    return reinterpret_cast<INT_PTR>(new Stream{file});
}

FNFDINOTIFY(Notify) {
    auto& unpacking = *static_cast<Unpacking*>(pfdin->pv);
    switch (fdint) {
        case fdintCOPY_FILE: {
            std::variant<std::string, UnpackResult> name =
                NameForSetup(pfdin->psz1, (pfdin->attribs & _A_NAME_IS_UTF) != 0);
            if (const UnpackResult* refused = std::get_if<UnpackResult>(&name)) {
                (*refused == UnpackResult::Damaged ? unpacking.damaged : unpacking.cannotWrite) =
                    true;
                return -1;
            }
            return NewFile(unpacking, std::get<std::string>(name));
        }
        case fdintCLOSE_FILE_INFO: {
            auto* stream = reinterpret_cast<Stream*>(pfdin->hf);
            // Written before its time is set: a write sets it anew.
            if (!Flush(*stream)) {
                unpacking.cannotWrite = true;
                Close(pfdin->hf);
                return FALSE;
            }
            // The product's files keep the times they were packed with.
            FILETIME local, written;
            if (DosDateTimeToFileTime(pfdin->date, pfdin->time, &local) &&
                LocalFileTimeToFileTime(&local, &written)) {
                (void)SetFileTime(stream->file, nullptr, nullptr, &written);
            }
            Close(pfdin->hf);
            ++unpacking.files;
            return TRUE;
        }
        case fdintPARTIAL_FILE:
        case fdintNEXT_CABINET:
            // One cabinet holds the whole package: a file that goes on in
            // another cabinet is a damaged one.
            unpacking.damaged = true;
            return -1;
        default:
            return 0;
    }
}

// cabinet.dll's functions, loaded from the system folder by full path: the
// single file lies in a download folder, where anyone may have left a DLL of
// that name.
class CabinetLibrary {
  public:
    CabinetLibrary() : module_(LoadSystemLibrary("cabinet.dll")) {
        if (!module_) return;
        create_ = reinterpret_cast<decltype(&FDICreate)>(Proc("FDICreate"));
        copy_ = reinterpret_cast<decltype(&FDICopy)>(Proc("FDICopy"));
        destroy_ = reinterpret_cast<decltype(&FDIDestroy)>(Proc("FDIDestroy"));
    }
    bool Ready() const { return create_ && copy_ && destroy_; }

    decltype(&FDICreate) create_ = nullptr;
    decltype(&FDICopy) copy_ = nullptr;
    decltype(&FDIDestroy) destroy_ = nullptr;

  private:
    void* Proc(const char* name) const {
        return reinterpret_cast<void*>(GetProcAddress(module_.Get(), name));
    }
    UniqueLibrary module_;
};

}  // namespace

std::optional<SfxPayload> VerifiedPayload(HANDLE file) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0) return std::nullopt;
    std::optional<SfxPayload> payload = FindSfxPayload(
        [file](uint64_t offset, size_t count) {
            std::string bytes(count, '\0');
            DWORD read = 0;
            if (!ReadAt(file, offset, bytes.data(), static_cast<DWORD>(count), read))
                return std::string();
            bytes.resize(read);
            return bytes;
        },
        static_cast<uint64_t>(size.QuadPart));
    if (!payload) return std::nullopt;
    std::vector<char> buffer(1 << 20);
    uint32_t crc = 0;
    for (uint64_t done = 0; done < payload->size;) {
        DWORD wanted = static_cast<DWORD>(std::min<uint64_t>(buffer.size(), payload->size - done));
        DWORD read = 0;
        if (!ReadAt(file, payload->offset + done, buffer.data(), wanted, read) || read != wanted)
            return std::nullopt;
        crc = Crc32(crc, buffer.data(), read);
        done += read;
    }
    if (crc != payload->crc) return std::nullopt;
    return payload;
}

UnpackResult UnpackCabinet(HANDLE file, const SfxPayload& payload, const std::string& folder) {
    CabinetLibrary cabinet;
    if (!cabinet.Ready()) return UnpackResult::CannotWrite;
    PayloadSource source{file, payload};
    g_source = &source;
    ERF error = {};
    HFDI context =
        cabinet.create_(Allocate, Free, Open, Read, Write, Close, Seek, cpuUNKNOWN, &error);
    Unpacking unpacking{folder};
    bool copied = false;
    if (context != nullptr) {
        char path[] = "";
        copied = cabinet.copy_(context, kPayloadName, path, 0, Notify, nullptr, &unpacking);
        cabinet.destroy_(context);
    }
    g_source = nullptr;
    if (copied && unpacking.files > 0 && !unpacking.damaged) return UnpackResult::Unpacked;
    if (unpacking.pathTooLong) return UnpackResult::PathTooLong;
    if (unpacking.cannotWrite || context == nullptr || error.erfOper == FDIERROR_ALLOC_FAIL ||
        error.erfOper == FDIERROR_TARGET_FILE) {
        return UnpackResult::CannotWrite;
    }
    return UnpackResult::Damaged;
}

}  // namespace qs
