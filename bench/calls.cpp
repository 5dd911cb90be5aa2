// What single file-system calls cost under this Wine, per file: the pieces
// that placement and removal are made of, each timed over the same files.
//
//   calls.exe FOLDER COUNT
//
// Makes COUNT small files in FOLDER\src, then times each kind of call over all
// of them and prints microseconds per call. FOLDER is left empty.
#include <windows.h>

#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Seconds from an arbitrary start, so only differences between two calls mean anything. The
// frequency is fetched once, on the first call, and before the counter is read.
double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Runs the call once for each index from 0 to count - 1 and prints the mean: 0.05 s over 1000
// files gives 50.0 us. Results are ignored, so a call that fails is timed like one that works, and
// the loop's own overhead is included.
void Time(const char* what, int count, const std::function<void(int)>& call) {
    double start = Now();
    for (int i = 0; i < count; ++i) call(i);
    std::printf("%-44s %8.1f us\n", what, (Now() - start) * 1e6 / count);
}

// Costs two opens and two queries when both files open. The && chain stops early: if the first
// path cannot be opened, the second is not tried.
bool SameFile(const std::string& a, const std::string& b) {
    auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        // Access 0 is enough to query a file's information, and the full sharing flags keep this
        // open from clashing with other handles.
        HANDLE file =
            CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        bool ok = GetFileInformationByHandle(file, &info);
        CloseHandle(file);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION first, second;
    return identity(a, first) && identity(b, second) && first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string folder = argv[1];
    const int count = std::atoi(argv[2]);
    const std::string src = folder + "\\src", dst = folder + "\\dst";
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA(src.c_str(), nullptr);
    CreateDirectoryA(dst.c_str(), nullptr);
    std::vector<std::string> sources, targets;
    std::string content(4000, 'x');
    for (int i = 0; i < count; ++i) {
        char name[32];
        // The name brings its own separator: index 7 gives "\item00007.dat". Source and target
        // share it, so the same index picks a matching pair in both lists.
        std::snprintf(name, sizeof name, "\\item%05d.dat", i);
        sources.push_back(src + name);
        targets.push_back(dst + name);
        // CREATE_ALWAYS empties a file left by an earlier run, so each source ends up with the
        // same 4000 bytes.
        HANDLE file = CreateFileA(sources.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  0, nullptr);
        DWORD written;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
    }

    // Has to come before the first copy, while the targets do not exist yet, because it measures a
    // lookup that fails.
    Time("GetFileAttributesA (missing)", count,
         [&](int i) { GetFileAttributesA(targets[i].c_str()); });
    // Also creates the targets that the measurements on existing files below depend on.
    Time("CopyFileA (new target)", count,
         [&](int i) { CopyFileA(sources[i].c_str(), targets[i].c_str(), FALSE); });
    {
        WIN32_FILE_ATTRIBUTE_DATA a, b;
        // The first pair serves as the sample. CompareFileTime gives 0 for equal times, so any
        // other result prints "differs from".
        GetFileAttributesExA(sources[0].c_str(), GetFileExInfoStandard, &a);
        GetFileAttributesExA(targets[0].c_str(), GetFileExInfoStandard, &b);
        std::printf(
            "a copy's creation time %s its source's\n",
            CompareFileTime(&a.ftCreationTime, &b.ftCreationTime) ? "differs from" : "equals");
    }
    Time("GetFileAttributesA (exists)", count,
         [&](int i) { GetFileAttributesA(targets[i].c_str()); });
    WIN32_FILE_ATTRIBUTE_DATA data;
    Time("GetFileAttributesExA (exists)", count,
         [&](int i) { GetFileAttributesExA(targets[i].c_str(), GetFileExInfoStandard, &data); });
    Time("SameFile (two opens, two queries)", count,
         [&](int i) { SameFile(sources[i], targets[i]); });
    Time("CreateFileA (no access) + CloseHandle", count, [&](int i) {
        HANDLE file = CreateFileA(targets[i].c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        CloseHandle(file);
    });
    {
        // One handle stays open through the next four measurements, so they show the query without
        // the cost of an open. They ignore the index and ask about the same file each time.
        HANDLE file = CreateFileA(targets[0].c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        BY_HANDLE_FILE_INFORMATION info;
        Time("GetFileInformationByHandle", count,
             [&](int) { GetFileInformationByHandle(file, &info); });
        FILE_STANDARD_INFO standard;
        Time("GetFileInformationByHandleEx (standard)", count, [&](int) {
            GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard);
        });
        using Query = LONG(WINAPI*)(HANDLE, void*, void*, ULONG, int);
        // Looked up at run time in ntdll. The pointer comes back without its real signature, so
        // Query has to match the function's parameters and calling convention exactly.
        auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
        struct {
            ULONG_PTR status;
            ULONG_PTR information;
        } io;
        LARGE_INTEGER index;
        // The internal information class answers with a single 64-bit file index, so one
        // LARGE_INTEGER is the whole buffer.
        Time("NtQueryInformationFile (internal)", count,
             [&](int) { query(file, &io, &index, sizeof index, 6); });
        DWORD serial;
        Time("GetVolumeInformationByHandleW (serial)", count, [&](int) {
            GetVolumeInformationByHandleW(file, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
        });
        // Must be closed before the deletes below: an open handle could keep the deleted target's
        // name occupied and spoil the copy that follows.
        CloseHandle(file);
    }
    Time("SetFileAttributesA (normal)", count,
         [&](int i) { SetFileAttributesA(targets[i].c_str(), FILE_ATTRIBUTE_NORMAL); });
    Time("CopyFileA (over existing)", count,
         [&](int i) { CopyFileA(sources[i].c_str(), targets[i].c_str(), FALSE); });
    // Empties the target folder, so that the next copy meets new names again.
    Time("DeleteFileA", count, [&](int i) { DeleteFileA(targets[i].c_str()); });
    Time("CopyFileA (new target again)", count,
         [&](int i) { CopyFileA(sources[i].c_str(), targets[i].c_str(), FALSE); });
    WIN32_FIND_DATAA entry;
    Time("FindFirstFileA + FindClose (one name)", count, [&](int i) {
        HANDLE find = FindFirstFileA(targets[i].c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
    });
    // Times a copy and a delete together, since each delete needs a file. The copy is timed alone
    // on the next line, to be subtracted: 300 us less 200 us leaves 100 us.
    Time("DeleteFileA (again)", count, [&](int i) {
        CopyFileA(sources[i].c_str(), targets[i].c_str(), FALSE);
        DeleteFileA(targets[i].c_str());
    });
    // Leaves every target in place, which the replacement measurements below need.
    Time("  (less CopyFileA new)", count,
         [&](int i) { CopyFileA(sources[i].c_str(), targets[i].c_str(), FALSE); });
    {
        // Replacing existing targets through a copy in a folder of its own, as
        // setup does: with CopyFileA and MoveFileExA, and with a copy made by
        // hand and renamed through the handle it was written with.
        const std::string stage = dst + "\\stage";
        CreateDirectoryA(stage.c_str(), nullptr);
        const std::string staged = stage + "\\copy.tmp";
        Time("CopyFileA to a staging folder + MoveFileExA", count, [&](int i) {
            // TRUE refuses an existing file. That works with one staging name for all files
            // because the move takes the copy away before the next round.
            CopyFileA(sources[i].c_str(), staged.c_str(), TRUE);
            MoveFileExA(staged.c_str(), targets[i].c_str(), MOVEFILE_REPLACE_EXISTING);
        });
        using SetInformation = LONG(WINAPI*)(HANDLE, void*, void*, ULONG, ULONG);
        auto set = reinterpret_cast<SetInformation>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtSetInformationFile")));
        struct RenameHead {
            BOOLEAN replace;
            HANDLE root;
            ULONG length;
        };
        // The name starts right behind the length field, not at sizeof(RenameHead), which may
        // include padding. In a 64-bit build the fields lie at 0, 8 and 16, the name at 20, and
        // the struct takes 24 bytes.
        const size_t nameOffset = offsetof(RenameHead, length) + sizeof(ULONG);
        // A copy made by hand, as setup makes it, left open.
        auto copyByHand = [](const std::string& from, const std::string& to) {
            static char buffer[256 * 1024];
            HANDLE in = CreateFileA(from.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
            FILE_BASIC_INFO basic;
            GetFileInformationByHandleEx(in, FileBasicInfo, &basic, sizeof basic);
            // DELETE access is what permits the rename through this handle. CREATE_NEW fails if
            // the file exists, so the previous copy must have been moved away or deleted.
            HANDLE out = CreateFileA(to.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD got, put;
            // At the end of the file ReadFile succeeds with 0 bytes, which ends the loop.
            while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got)
                WriteFile(out, buffer, got, &put, nullptr);
            // A time left at zero means "do not change", so only the write time and the attributes
            // are set. This follows the last write, which would otherwise move the write time
            // again.
            FILE_BASIC_INFO finished = {};
            finished.LastWriteTime = basic.LastWriteTime;
            finished.FileAttributes = FILE_ATTRIBUTE_NORMAL;
            SetFileInformationByHandle(out, FileBasicInfo, &finished, sizeof finished);
            CloseHandle(in);
            // The caller owns the handle and must close it.
            return out;
        };
        Time("copy by hand + rename through its handle", count, [&](int i) {
            HANDLE out = copyByHand(sources[i], staged);
            char full[MAX_PATH];
            GetFullPathNameA(targets[i].c_str(), MAX_PATH, full, nullptr);
            const std::string nt = std::string("\\??\\") + full;
            WCHAR wide[MAX_PATH + 8];
            const int length = MultiByteToWideChar(CP_ACP, 0, nt.c_str(), -1, wide, MAX_PATH + 8);
            std::vector<char> rename(nameOffset + length * sizeof(WCHAR));
            RenameHead head = {TRUE, nullptr, static_cast<ULONG>((length - 1) * sizeof(WCHAR))};
            // The head goes in before the name. In a 64-bit build its padding covers bytes 20 to
            // 23, so the reverse order would overwrite the name's first two characters.
            std::memcpy(rename.data(), &head, sizeof head);
            std::memcpy(rename.data() + nameOffset, wide, length * sizeof(WCHAR));
            struct {
                ULONG_PTR status, information;
            } io;
            set(out, &io, rename.data(), static_cast<ULONG>(rename.size()), 10);
            CloseHandle(out);
        });
        RemoveDirectoryA(stage.c_str());
        // The hand-made copy only creates new files, so the targets have to be gone before it is
        // timed.
        for (int i = 0; i < count; ++i) DeleteFileA(targets[i].c_str());
        Time("copy by hand (new target)", count,
             [&](int i) { CloseHandle(copyByHand(sources[i], targets[i])); });
        for (int i = 0; i < count; ++i) DeleteFileA(targets[i].c_str());
        Time("CopyFileA (new target, fail if exists)", count,
             [&](int i) { CopyFileA(sources[i].c_str(), targets[i].c_str(), TRUE); });
    }
    // The figure covers two renames. Moving back restores the names that the cleanup deletes.
    Time("MoveFileA + MoveFileA back", count, [&](int i) {
        std::string aside = targets[i] + ".old";
        MoveFileA(targets[i].c_str(), aside.c_str());
        MoveFileA(aside.c_str(), targets[i].c_str());
    });
    for (int i = 0; i < count; ++i) {
        DeleteFileA(targets[i].c_str());
        DeleteFileA(sources[i].c_str());
    }
    // RemoveDirectoryA takes only empty folders, hence files first, then the subfolders, then
    // FOLDER itself.
    RemoveDirectoryA(dst.c_str());
    RemoveDirectoryA(src.c_str());
    RemoveDirectoryA(folder.c_str());
    return 0;
}
