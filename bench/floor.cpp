// The floor of the benchmarks: the least a program can do to install, upgrade
// or remove the files of a generated package (bench/make_package.py), with
// nothing but CopyFileA, CreateDirectoryA, DeleteFileA and RemoveDirectoryA.
// Setup is measured against it, under the same Wine, in the same kind of
// process (a GUI program, statically linked, as setup.exe is).
//
//   floor.exe copy LIST SOURCE INSTALL      make the folders, copy every file
//                                           (over existing ones on an upgrade)
//   floor.exe replace LIST SOURCE INSTALL   the same, deleting each existing file
//                                           before its copy, as an upgrade that
//                                           finds files in use has to
//   floor.exe delete LIST INSTALL           delete every file, then the folders,
//                                           deepest last
//   floor.exe idle                          nothing: the cost of a process
//
// LIST is floor.txt of the package. The exit status is the number of
// operations that failed, so a run that did less than setup is seen.
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The lines of the list, in their order: a folder to make, or a file to copy.
struct Step {
    bool folder;
    std::string source;  // files only
    std::string target;  // relative to the installation folder
};
using Layout = std::vector<Step>;

bool ReadLayout(const char* path, Layout& layout) {
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string text(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    bool ok = ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr) &&
              read == text.size();
    CloseHandle(file);
    if (!ok) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() < 3) continue;
        std::string payload = line.substr(2);
        if (line[0] == 'D') {
            layout.push_back({true, {}, payload});
        } else if (line[0] == 'C') {
            size_t bar = payload.find('|');
            if (bar == std::string::npos) return false;
            layout.push_back({false, payload.substr(0, bar), payload.substr(bar + 1)});
        }
    }
    return true;
}

int Copy(const Layout& layout, const std::string& source, const std::string& install,
         bool deleteFirst) {
    int failed = 0;
    // The installation folder's parent exists, as it does for setup.
    CreateDirectoryA(install.c_str(), nullptr);
    for (const Step& step : layout) {
        const std::string target = install + "\\" + step.target;
        if (step.folder) {
            CreateDirectoryA(target.c_str(), nullptr);  // exists already on an upgrade
            continue;
        }
        if (deleteFirst && !DeleteFileA(target.c_str())) ++failed;
        if (!CopyFileA((source + "\\" + step.source).c_str(), target.c_str(), FALSE)) ++failed;
    }
    return failed;
}

int Delete(const Layout& layout, const std::string& install) {
    int failed = 0;
    for (const Step& step : layout) {
        if (!step.folder && !DeleteFileA((install + "\\" + step.target).c_str())) ++failed;
    }
    for (auto step = layout.rbegin(); step != layout.rend(); ++step) {
        if (step->folder && !RemoveDirectoryA((install + "\\" + step->target).c_str())) ++failed;
    }
    if (!RemoveDirectoryA(install.c_str())) ++failed;
    return failed;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const int argc = __argc;
    char** argv = __argv;
    if (argc >= 2 && std::string(argv[1]) == "idle") return 0;
    Layout layout;
    if (argc == 5 && (std::string(argv[1]) == "copy" || std::string(argv[1]) == "replace")) {
        if (!ReadLayout(argv[2], layout)) return 1000;
        return Copy(layout, argv[3], argv[4], std::string(argv[1]) == "replace");
    }
    if (argc == 4 && std::string(argv[1]) == "delete") {
        if (!ReadLayout(argv[2], layout)) return 1000;
        return Delete(layout, argv[3]);
    }
    return 1001;
}
