// The tool on Windows: cabinets are written with the system's cabinet API (FCI
// of cabinet.dll, loaded from the system folder by its full path).
#include <windows.h>

#include <fcntl.h>
#include <fci.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "base/core/paths.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/code_pages.h"
#include "base/win32/handles.h"
#include "base/win32/module_path.h"
#include "base/win32/system_library.h"
#include "pack/tool/output_folder.h"
#include "pack/tool/package_tree.h"
#include "pack/tool/tool_platform.h"
#include "pack/win32/sfx_unpack.h"

namespace qs {
namespace {

// A cabinet holds at most 2 GiB; one folder of it is all the package.
constexpr ULONG kWholeCabinet = 0x7FFFFFFF;

// The file callbacks hand FCI Win32 handles in place of C runtime descriptors; this turns one
// back. Open and OpenInfo do the opposite cast.
HANDLE FileOf(INT_PTR handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// The FNFCI macros of fci.h declare each callback's whole signature, so parameter names such as
// cb, memory, hf, err and pv come from there.
FNFCIALLOC(Allocate) {
    return std::malloc(cb);
}
FNFCIFREE(Free) {
    std::free(memory);
}

// How the cabinet is being written: the folder its own file and the API's
// scratch files are made in, new, through its handle; and the file being
// added, read from the package tree as itself, with the name and time it is
// stored with.
struct Writing {
    OutputFolder* folder = nullptr;
    std::string folderPath;  // in the ANSI code page, with its last "\"
    unsigned scratchFiles = 0;
    const PackageTree* tree = nullptr;
    const CabinetFile* file = nullptr;
    std::optional<int64_t> latest;
    bool utf8Name = false;
    std::string problem;  // why the file being added could not be
};

FNFCIOPEN(Open) {
    (void)pmode;
    auto* writing = static_cast<Writing*>(pv);
    // The API opens nothing but its own files: the cabinet and its scratch
    // files, all of the output folder.
    const std::string path = pszFile;
    if (path.compare(0, writing->folderPath.size(), writing->folderPath) != 0) {
        *err = ERROR_ACCESS_DENIED;
        return -1;
    }
    const std::string name = path.substr(writing->folderPath.size());
    if (oflag & _O_CREAT) {
        std::string problem;
        std::unique_ptr<OutputFile> made = writing->folder->MakeFile(name, problem);
        if (!made) {
            *err = ERROR_FILE_EXISTS;
            return -1;
        }
        // The handle is the API's from now on.
        return reinterpret_cast<INT_PTR>(made->Release());
    }
    const DWORD access = (oflag & _O_RDWR)     ? GENERIC_READ | GENERIC_WRITE
                         : (oflag & _O_WRONLY) ? GENERIC_WRITE
                                               : GENERIC_READ;
    HANDLE file = CreateFileA(pszFile, access, FILE_SHARE_READ, nullptr,
                              (oflag & _O_TRUNC) ? TRUNCATE_EXISTING : OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *err = static_cast<int>(GetLastError());
        return -1;
    }
    return reinterpret_cast<INT_PTR>(file);
}

FNFCIREAD(Read) {
    (void)pv;
    DWORD read = 0;
    // Fewer bytes than asked for are no failure: at the end of the file FCI gets the smaller
    // count, or 0.
    if (!ReadFile(FileOf(hf), memory, cb, &read, nullptr)) {
        *err = static_cast<int>(GetLastError());
        return static_cast<UINT>(-1);
    }
    return read;
}

FNFCIWRITE(Write) {
    (void)pv;
    DWORD written = 0;
    // Unlike a read, a short write is a failure, as the cabinet would lack those bytes.
    if (!WriteFile(FileOf(hf), memory, cb, &written, nullptr) || written != cb) {
        *err = static_cast<int>(GetLastError());
        return static_cast<UINT>(-1);
    }
    return written;
}

FNFCICLOSE(Close) {
    (void)pv;
    if (!CloseHandle(FileOf(hf))) {
        *err = static_cast<int>(GetLastError());
        return -1;
    }
    return 0;
}

// Maps the C runtime's origins to those of Windows and returns the new position, which FCI
// expects. Positions up to kWholeCabinet fit the LONG.
FNFCISEEK(Seek) {
    (void)pv;
    DWORD method = seektype == SEEK_SET   ? FILE_BEGIN
                   : seektype == SEEK_CUR ? FILE_CURRENT
                                          : FILE_END;
    LARGE_INTEGER distance, position;
    distance.QuadPart = dist;
    if (!SetFilePointerEx(FileOf(hf), distance, &position, method)) {
        *err = static_cast<int>(GetLastError());
        return -1;
    }
    return static_cast<LONG>(position.QuadPart);
}

FNFCIDELETE(Delete) {
    (void)pv;
    if (!DeleteFileA(pszFile)) {
        *err = static_cast<int>(GetLastError());
        return -1;
    }
    return 0;
}

// A name for a scratch file of the API's, which it makes itself: a new one in
// the output folder.
FNFCIGETTEMPFILE(TempFile) {
    auto* writing = static_cast<Writing*>(pv);
    const std::string path =
        writing->folderPath + "scratch" + std::to_string(++writing->scratchFiles) + ".tmp";
    if (static_cast<int>(path.size()) >= cbTempName) return FALSE;
    std::strcpy(pszTempName, path.c_str());
    return TRUE;
}

FNFCIGETOPENINFO(OpenInfo) {
    (void)pszName;  // the file being added, which the tree opens as itself
    auto* writing = static_cast<Writing*>(pv);
    std::unique_ptr<PackageFile> source =
        writing->tree->OpenFile(writing->file->relative, writing->problem);
    if (!source) {
        *err = ERROR_ACCESS_DENIED;
        return -1;
    }
    if (source->Size() > kMaxCabinetBytes) {
        writing->problem = writing->file->name + ": larger than a cabinet holds";
        *err = ERROR_FILE_TOO_LARGE;
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(source->Native(), &info)) {
        FILETIME written = info.ftLastWriteTime;
        if (writing->latest && *writing->latest < source->Modified()) {
            // Seconds since 1970 in the 100-nanosecond steps since 1601.
            const auto ticks =
                static_cast<uint64_t>(*writing->latest + 11644473600LL) * 10000000ULL;
            written = FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        }
        FILETIME local;
        if (FileTimeToLocalFileTime(&written, &local))
            (void)FileTimeToDosDateTime(&local, pdate, ptime);
        *pattribs = static_cast<USHORT>(info.dwFileAttributes &
                                        (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                         FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
        if (writing->utf8Name) *pattribs |= _A_NAME_IS_UTF;
    }
    return reinterpret_cast<INT_PTR>(source->Release());
}

FNFCIFILEPLACED(Placed) {
    (void)pccab;
    (void)pszFile;
    (void)cbFile;
    (void)fContinuation;
    (void)pv;
    // -1 would make FCI give up; 0 lets it go on.
    return 0;
}

FNFCISTATUS(Status) {
    (void)typeStatus;
    (void)cb1;
    (void)cb2;
    (void)pv;
    return 0;
}

// The package goes into one cabinet: there is no next one.
FNFCIGETNEXTCABINET(NextCabinet) {
    (void)pccab;
    (void)cbPrevCab;
    (void)pv;
    // A package that outgrows the cabinet therefore fails in FCIAddFile or FCIFlushCabinet instead
    // of being split.
    return FALSE;
}

// Finds the four FCI functions at run time. The pointers hold only while module_ keeps the DLL
// loaded, so this object must outlive any FCI context made through it. They stay null when the DLL
// or a function is not found, so Ready must be asked before they are called.
class CabinetLibrary {
  public:
    CabinetLibrary() : module_(LoadSystemLibrary("cabinet.dll")) {
        if (!module_) return;
        create_ = reinterpret_cast<decltype(&FCICreate)>(Proc("FCICreate"));
        add_ = reinterpret_cast<decltype(&FCIAddFile)>(Proc("FCIAddFile"));
        flush_ = reinterpret_cast<decltype(&FCIFlushCabinet)>(Proc("FCIFlushCabinet"));
        destroy_ = reinterpret_cast<decltype(&FCIDestroy)>(Proc("FCIDestroy"));
    }
    bool Ready() const { return create_ && add_ && flush_ && destroy_; }

    decltype(&FCICreate) create_ = nullptr;
    decltype(&FCIAddFile) add_ = nullptr;
    decltype(&FCIFlushCabinet) flush_ = nullptr;
    decltype(&FCIDestroy) destroy_ = nullptr;

  private:
    void* Proc(const char* name) const {
        return reinterpret_cast<void*>(GetProcAddress(module_.Get(), name));
    }
    UniqueLibrary module_;
};

// erfOper is FCI's own error code; erfType carries what a callback stored in *err, here a
// GetLastError value.
std::string ErrorText(const char* what, const ERF& error) {
    return std::string(what) + " failed (cabinet error " + std::to_string(error.erfOper) +
           ", system error " + std::to_string(error.erfType) + ")";
}

}  // namespace

std::optional<std::string> NameInCodePage(const std::filesystem::path& name, int codePage) {
    const std::wstring text = name.wstring();
    // Windows' conversion functions reject a length of 0, so an empty name is answered without
    // them.
    if (text.empty()) return std::string();
    return NarrowExactly(text, static_cast<unsigned>(codePage));
}

// Goes through UTF-16, asking for the length before each conversion. The byte E9 in code page 1252
// becomes the one character U+00E9 and then the two bytes C3 A9. If Windows cannot convert at all,
// as with a code page it does not have, the text comes back unchanged.
std::string Utf8FromCodePage(const std::string& text, int codePage) {
    if (text.empty()) return text;
    const auto code = static_cast<UINT>(codePage);
    const int length = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(code, 0, text.data(), length, nullptr, 0);
    if (wide <= 0) return text;
    std::wstring characters(static_cast<size_t>(wide), L'\0');
    (void)MultiByteToWideChar(code, 0, text.data(), length, characters.data(), wide);
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, characters.data(), wide, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return text;
    std::string utf8(static_cast<size_t>(size), '\0');
    (void)WideCharToMultiByte(CP_UTF8, 0, characters.data(), wide, utf8.data(), size, nullptr,
                              nullptr);
    return utf8;
}

std::string WriteCabinet(const PackageTree& tree, const std::vector<CabinetFile>& files,
                         const std::optional<int64_t>& latest, OutputFolder& folder,
                         const std::filesystem::path& cabinetName) {
    CabinetLibrary cabinet;
    if (!cabinet.Ready()) return "the system's cabinet.dll cannot be loaded";
    Writing writing;
    writing.folder = &folder;
    writing.tree = &tree;
    writing.latest = latest;
    // The cabinet API makes its files by names in the ANSI code page.
    const std::optional<std::string> folderPath = NameInCodePage(folder.Path(), CP_ACP);
    const std::optional<std::string> name = NameInCodePage(cabinetName, CP_ACP);
    if (!folderPath || !name)
        return folder.Path().string() + ": has no name in the system's code page";
    writing.folderPath = *folderPath + "\\";
    CCAB target = {};
    target.cb = kWholeCabinet;
    target.cbFolderThresh = kWholeCabinet;
    if (writing.folderPath.size() >= sizeof target.szCabPath || name->size() >= sizeof target.szCab)
        return folder.Path().string() + ": the path is too long for the cabinet API";
    std::strcpy(target.szCabPath, writing.folderPath.c_str());
    std::strcpy(target.szCab, name->c_str());

    ERF error = {};
    HFCI context = cabinet.create_(&error, Placed, Allocate, Free, Open, Read, Write, Close, Seek,
                                   Delete, TempFile, &target, &writing);
    if (context == nullptr) return ErrorText("FCICreate", error);
    std::string problem;
    for (const CabinetFile& file : files) {
        // Stored as the disk names it, in UTF-8, marked so beyond ASCII: the
        // stub turns it into the installing Windows' code page, as it does
        // with what libgcab stores.
        std::string stored;
        for (const std::filesystem::path& part : file.relative) {
            if (!stored.empty()) stored += '\\';
            stored += NarrowExactly(part.wstring(), CP_UTF8).value_or(std::string());
        }
        writing.file = &file;
        writing.utf8Name = std::any_of(stored.begin(), stored.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        // The source's name is the API's to pass back to OpenInfo, which
        // opens the file from the tree.
        std::string source = file.name;
        if (!cabinet.add_(context, source.data(), stored.data(), FALSE, NextCabinet, Status,
                          OpenInfo, tcompTYPE_MSZIP)) {
            problem = file.name + ": " +
                      (writing.problem.empty() ? ErrorText("FCIAddFile", error) : writing.problem);
            break;
        }
    }
    if (problem.empty() && !cabinet.flush_(context, FALSE, NextCabinet, Status))
        problem = ErrorText("FCIFlushCabinet", error);
    cabinet.destroy_(context);
    return problem;
}

std::string ToolFolder() {
    return GetParentFolder(GetModulePath());
}

std::string UnpackSingleFile(const std::filesystem::path& file,
                             const std::filesystem::path& folder) {
    // Opened by its wide name, so the single file's own path may hold characters outside the ANSI
    // code page; the target folder below may not.
    UniqueFile single(CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!single) return "cannot be read";
    std::optional<SfxPayload> payload = VerifiedPayload(single.Get());
    if (!payload) return "is no single file of qspack's, or it is damaged or cut short";
    std::optional<std::string> target = NameInCodePage(folder, CP_ACP);
    if (!target) return "its folder has no name in the system's code page";
    // The payload has passed its check by now, and the same open handle, which denies others
    // writing, is used for unpacking. Results other than these two are reported as trouble with
    // the target folder.
    switch (UnpackCabinet(single.Get(), *payload, *target)) {
        case UnpackResult::Unpacked:
            return {};
        case UnpackResult::Damaged:
            return "is damaged: its cabinet cannot be unpacked whole inside its folder";
        default:
            return "its files cannot be unpacked into " + *target;
    }
}

}  // namespace qs
