// A package folder on this system's disk, read without following any link
// below it. A publisher's tree can carry links (a repository holds them as
// they are), and a link followed would put whatever it points to on the build
// machine, its secrets among them, into every download. So every level below
// the folder is opened as itself: a link (a symbolic link, a junction, any
// reparse point) is listed as a link and never entered, read or copied
// through, and a file is read by the handle that opened it, judged a plain
// file by that handle, so that a link swapped in between the look and the
// read is not followed either. The folder itself is opened as it is named,
// through whatever links its path holds: it is the one the publisher names.
//
// Linux and Windows each answer this in a file of their own (openat with
// O_NOFOLLOW level by level; NtCreateFile relative to the folder's handle with
// FILE_OPEN_REPARSE_POINT, and the handle's final path, since Wine follows a
// link to a file all the same).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qs {

#ifdef _WIN32
using NativeFile = void*;  // a HANDLE
#else
using NativeFile = int;  // a file descriptor
#endif

// A file opened for reading as itself, closed when it goes.
class PackageFile {
  public:
    PackageFile(NativeFile file, uint64_t size, int64_t modified, unsigned permissions);
    ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    uint64_t Size() const { return size_; }
    // Its time of last writing, in seconds since 1970 (UTC).
    int64_t Modified() const { return modified_; }
    // Its permission bits on a system that has them (rwx for owner, group and
    // others); 0 on Windows.
    unsigned Permissions() const { return permissions_; }
    // Up to `count` bytes from `offset`: fewer at its end, none when it cannot
    // be read there.
    std::string Read(uint64_t offset, size_t count) const;

    NativeFile Native() const { return file_; }
    // The handle, which the caller closes from now on.
    NativeFile Release();

  private:
    NativeFile file_;
    uint64_t size_;
    int64_t modified_;
    unsigned permissions_;
};

enum class TreeEntryKind {
    File,
    Folder,
    Link,   // a link of any kind, to a file or a folder: never followed
    Other,  // neither file nor folder nor link (a socket, a device): nothing to carry
};

struct TreeEntry {
    std::filesystem::path relative;  // below the folder, one level after another
    TreeEntryKind kind = TreeEntryKind::File;
    uint64_t size = 0;  // a file's
};

class PackageTree {
  public:
    // The folder, opened as named; nothing, and why in `error`, when it is no
    // folder or cannot be opened.
    static std::unique_ptr<PackageTree> Open(const std::filesystem::path& folder,
                                             std::string& error);
    ~PackageTree();
    PackageTree(const PackageTree&) = delete;
    PackageTree& operator=(const PackageTree&) = delete;

    // Where it is, for messages and for what names it.
    const std::filesystem::path& Path() const { return path_; }

    // Every entry below it, each folder before what it holds, nothing below a
    // link; nothing, and why in `error`, when a folder of it cannot be read or
    // changes under the reading.
    std::optional<std::vector<TreeEntry>> List(std::string& error) const;

    // A file of it (`relative` as List gives it), opened as itself through
    // folders opened as themselves; nothing, and why in `error`, when a level
    // of it is a link, it is no plain file, or it cannot be opened.
    std::unique_ptr<PackageFile> OpenFile(const std::filesystem::path& relative,
                                          std::string& error) const;

    // What each system keeps of the folder it has opened.
    struct Folder;
    PackageTree(std::filesystem::path path, std::unique_ptr<Folder> folder);

  private:
    std::filesystem::path path_;
    std::unique_ptr<Folder> folder_;
};

// Levels deeper than this are not read: no path of a Windows installation
// reaches so deep, and each level holds a handle while it is read.
constexpr size_t kMaxTreeDepth = 128;

}  // namespace qs
