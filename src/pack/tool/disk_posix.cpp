// The package tree and the output folder on Linux (and the other systems of
// POSIX): each level is opened relative to the one above it, with O_NOFOLLOW,
// so that no link is followed and no path is looked up twice.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "pack/tool/output_folder.h"
#include "pack/tool/package_tree.h"

namespace fs = std::filesystem;

namespace qs {
namespace {

// How many random names are tried for an output folder before giving up: a
// name that is taken may have been prepared by someone else.
constexpr int kFolderNameAttempts = 64;
// How much of the place's own name the output folder's name carries, so that
// a reader of the folder sees whose it is.
constexpr size_t kNameKept = 32;

// A descriptor, closed when it goes.
class Descriptor {
  public:
    // A default Descriptor holds nothing, which the rest of the code reads as a failed open.
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    // The source is left at -1, so that of the two only the new holder closes the descriptor.
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        // Without this check a move onto itself would close the descriptor in Reset and then keep
        // -1.
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Reset(); }

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor away without closing it: from here on the caller has to see that it is
    // closed.
    int Release() { return std::exchange(fd_, -1); }

  private:
    void Reset() {
        if (fd_ >= 0) (void)close(fd_);
        fd_ = -1;
    }
    // -1 stands for none, since 0 is a valid descriptor; the tests are therefore for >= 0.
    int fd_ = -1;
};

// O_NOFOLLOW guards only the last name of a path, so these flags keep links out only when openat
// is given a single level at a time, as OpenLevels does.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Takes the error as a number, so that errno is read at the call, close to the system call that
// set it.
std::string Said(const fs::path& path, int error) {
    return path.string() + ": " + std::strerror(error);
}

// The levels of a relative path as plain names; nothing when one is none
// (empty, ".", "..", or the path absolute).
std::optional<std::vector<std::string>> Levels(const fs::path& relative) {
    // A result is never an empty list, and callers rely on that when they take levels->size() - 1
    // and levels->back(). "a/b" gives {"a", "b"}; "a/../b" gives nothing, and so does "a/", whose
    // last part is empty.
    if (relative.empty() || relative.is_absolute()) return std::nullopt;
    std::vector<std::string> levels;
    for (const fs::path& part : relative) {
        std::string level = part.string();
        if (level.empty() || level == "." || level == ".." || level.find('/') != std::string::npos)
            return std::nullopt;
        levels.push_back(std::move(level));
    }
    return levels;
}

// The folder of the first `count` levels below `root`, each opened as itself.
Descriptor OpenLevels(int root, const std::vector<std::string>& levels, size_t count,
                      const fs::path& shown, std::string& error) {
    // Works on a copy of the root's descriptor, so that the caller's stays open when `current` is
    // closed or replaced. With a count of 0 the copy itself is the result, which is how a file
    // directly below the root gets its folder.
    Descriptor current(fcntl(root, F_DUPFD_CLOEXEC, 0));
    for (size_t i = 0; i < count && current; ++i) {
        Descriptor next(openat(current.Get(), levels[i].c_str(), kFolderFlags));
        if (!next) {
            // With O_DIRECTORY and O_NOFOLLOW together a link may be reported as either of the two
            // errors, so both get the same message.
            error = errno == ELOOP || errno == ENOTDIR
                        ? shown.string() + ": " + levels[i] +
                              " on its way is a link, or no folder: it is not followed"
                        : Said(shown, errno);
            return {};
        }
        // The assignment closes the level above, so the walk holds no more than two descriptors of
        // its own however deep the path is.
        current = std::move(next);
    }
    // A failure inside the loop has returned already; what arrives here without a descriptor is a
    // copy of the root that could not be made.
    if (!current && error.empty()) error = Said(shown, errno);
    return current;
}

std::unique_ptr<PackageFile> OpenFileBelow(int root, const fs::path& base, const fs::path& relative,
                                           std::string& error) {
    const fs::path shown = base / relative;
    const std::optional<std::vector<std::string>> levels = Levels(relative);
    if (!levels) {
        error = shown.string() + ": no name of a file below the folder";
        return nullptr;
    }
    // Opens all levels but the last: for "a/b/c.txt" that is "a" and then "b", and "c.txt" is
    // opened below relative to "b".
    Descriptor folder = OpenLevels(root, *levels, levels->size() - 1, shown, error);
    if (!folder) return nullptr;
    // Not blocked by a pipe or a device put in its place meanwhile.
    Descriptor file(openat(folder.Get(), levels->back().c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file) {
        error = errno == ELOOP ? shown.string() + ": is a link, which is not followed"
                               : Said(shown, errno);
        return nullptr;
    }
    // The facts are asked of the open descriptor and not of the name, so they belong to the very
    // file that will be read, even if the name is given to another one meanwhile.
    struct stat facts;
    if (fstat(file.Get(), &facts) != 0) {
        error = Said(shown, errno);
        return nullptr;
    }
    // The open above succeeds for a folder or a pipe too, so the kind has to be checked before the
    // size means anything.
    if (!S_ISREG(facts.st_mode)) {
        error = shown.string() + ": is no plain file";
        return nullptr;
    }
    // The PackageFile closes the descriptor from now on. The mask keeps the nine read, write and
    // execute bits and drops set-user-ID, set-group-ID and sticky.
    return std::make_unique<PackageFile>(file.Release(), static_cast<uint64_t>(facts.st_size),
                                         static_cast<int64_t>(facts.st_mtim.tv_sec),
                                         static_cast<unsigned>(facts.st_mode & 0777));
}

// The names in a folder, "." and ".." aside; false, with errno, when it
// cannot be read.
bool NamesIn(int folder, std::vector<std::string>& names) {
    // Opening "." gives the listing a read position of its own. A duplicate of `folder` would
    // share its position, and a second listing through the same descriptor would start where the
    // first one ended.
    Descriptor listing(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) return false;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(listing.Get()), &closedir);
    if (!dir) return false;
    (void)listing.Release();  // the DIR owns it now
    while (true) {
        // readdir returns null both at the end and on an error, and only errno tells them apart;
        // it is cleared before each call because earlier calls may have left a value in it.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) return errno == 0;
        // Copied at once, since the next readdir may overwrite the entry.
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
}

// Walks depth first: a folder's entry comes before those of its contents, and names come in the
// order the system gives them, unsorted. On failure `entries` holds what was found so far, which
// List throws away.
bool ListBelow(int folder, const fs::path& base, const fs::path& prefix, size_t depth,
               std::vector<TreeEntry>& entries, std::string& error) {
    std::vector<std::string> names;
    if (!NamesIn(folder, names)) {
        error = Said(base / prefix, errno);
        return false;
    }
    for (const std::string& name : names) {
        const fs::path relative = prefix / name;
        struct stat facts;
        if (fstatat(folder, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) {
            error = Said(base / relative, errno);
            return false;
        }
        // Pipes, sockets and devices stay Other. They and links are listed rather than refused
        // here, and only plain files get a size.
        TreeEntry entry{relative, TreeEntryKind::Other, 0};
        if (S_ISLNK(facts.st_mode)) {
            entry.kind = TreeEntryKind::Link;
        } else if (S_ISREG(facts.st_mode)) {
            entry.kind = TreeEntryKind::File;
            entry.size = static_cast<uint64_t>(facts.st_size);
        } else if (S_ISDIR(facts.st_mode)) {
            entry.kind = TreeEntryKind::Folder;
        }
        entries.push_back(entry);
        if (entry.kind != TreeEntryKind::Folder) continue;
        // The root has depth 0. If the limit were 3, a/b could be listed, but a folder a/b/c would
        // be refused even when empty, because it is met at depth 2 and 2 + 1 reaches the limit.
        // The limit also bounds the recursion and the descriptors it holds open, one for each
        // level.
        if (depth + 1 >= kMaxTreeDepth) {
            error = (base / relative).string() + ": folders nested deeper than " +
                    std::to_string(kMaxTreeDepth) + " levels";
            return false;
        }
        // The folder that was looked at, or none: a link put in its place
        // meanwhile is not entered.
        Descriptor child(openat(folder, name.c_str(), kFolderFlags));
        struct stat opened;
        // O_NOFOLLOW stops a link, but not another real folder moved to this name since fstatat.
        // Device and inode number together identify a folder, so comparing them shows such an
        // exchange.
        if (!child || fstat(child.Get(), &opened) != 0 || opened.st_dev != facts.st_dev ||
            opened.st_ino != facts.st_ino) {
            error = (base / relative).string() + ": changed while it was read";
            return false;
        }
        if (!ListBelow(child.Get(), base, relative, depth + 1, entries, error)) return false;
    }
    return true;
}

// Deletes what the folder holds, each entry as itself.
void RemoveBelow(int folder, size_t depth) {
    // The names are collected before anything is deleted, so the folder does not change while it
    // is being read.
    std::vector<std::string> names;
    if (depth >= kMaxTreeDepth || !NamesIn(folder, names)) return;
    for (const std::string& name : names) {
        struct stat facts;
        // Removal goes as far as it can: an entry that fails is passed over and the others are
        // still tried. Nothing is reported, as the caller is a destructor.
        if (fstatat(folder, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(facts.st_mode)) {
            Descriptor child(openat(folder, name.c_str(), kFolderFlags));
            // The contents go first, because AT_REMOVEDIR removes only an empty folder.
            if (child) RemoveBelow(child.Get(), depth + 1);
            (void)unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            (void)unlinkat(folder, name.c_str(), 0);
        }
    }
}

}  // namespace

// --- PackageFile, PackageTree ---------------------------------------------------

PackageFile::PackageFile(NativeFile file, uint64_t size, int64_t modified, unsigned permissions)
    : file_(file), size_(size), modified_(modified), permissions_(permissions) {}

PackageFile::~PackageFile() {
    if (file_ >= 0) (void)close(file_);
}

NativeFile PackageFile::Release() {
    return std::exchange(file_, -1);
}

// Returns fewer bytes than asked for at the end of the file or on a read error, so callers must
// check the length: of a file of 10 bytes, Read(8, 4) gives 2. pread leaves the file position
// alone, so calls do not depend on their order.
std::string PackageFile::Read(uint64_t offset, size_t count) const {
    std::string bytes(count, '\0');
    size_t got = 0;
    while (got < count) {
        const ssize_t read =
            pread(file_, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        got += static_cast<size_t>(read);
    }
    bytes.resize(got);
    return bytes;
}

// Defined ahead of the constructor and destructor below, since destroying a unique_ptr to it needs
// the complete type.
struct PackageTree::Folder {
    Descriptor fd;
};

PackageTree::PackageTree(fs::path path, std::unique_ptr<Folder> folder)
    : path_(std::move(path)), folder_(std::move(folder)) {}

PackageTree::~PackageTree() = default;

std::unique_ptr<PackageTree> PackageTree::Open(const fs::path& folder, std::string& error) {
    // Unlike kFolderFlags this has no O_NOFOLLOW: the path given for the tree may itself be a
    // link. Whatever is listed or opened later starts from this descriptor, so it stays with the
    // same folder even if the path is renamed.
    Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        error = errno == ENOENT || errno == ENOTDIR ? folder.string() + ": no such folder"
                                                    : Said(folder, errno);
        return nullptr;
    }
    return std::make_unique<PackageTree>(folder, std::make_unique<Folder>(Folder{std::move(fd)}));
}

std::optional<std::vector<TreeEntry>> PackageTree::List(std::string& error) const {
    std::vector<TreeEntry> entries;
    if (!ListBelow(folder_->fd.Get(), path_, {}, 0, entries, error)) return std::nullopt;
    return entries;
}

std::unique_ptr<PackageFile> PackageTree::OpenFile(const fs::path& relative,
                                                   std::string& error) const {
    return OpenFileBelow(folder_->fd.Get(), path_, relative, error);
}

// --- OutputFile, OutputFolder ---------------------------------------------------

OutputFile::OutputFile(NativeFile file) : file_(file) {}

OutputFile::~OutputFile() {
    if (file_ >= 0) (void)close(file_);
}

// write may take only part of the bytes, so it is repeated from where it stopped. After false,
// part of the bytes may already be in the file.
bool OutputFile::Write(const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(file_, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

NativeFile OutputFile::Release() {
    return std::exchange(file_, -1);
}

// Tells whether closing succeeded, since some file systems report a failed write only then; the
// destructor drops that result. The member is cleared first, so nothing is closed twice, and a
// second call returns false.
bool OutputFile::Close() {
    const int fd = std::exchange(file_, -1);
    return fd >= 0 && close(fd) == 0;
}

// The folder's descriptor serves to work inside it; the parent's descriptor and the name are kept
// because a folder can only be removed by its name in its parent.
struct OutputFolder::Held {
    Descriptor parent;
    std::string name;
    Descriptor folder;
};

OutputFolder::OutputFolder(fs::path path, std::unique_ptr<Held> held)
    : path_(std::move(path)), held_(std::move(held)) {}

OutputFolder::~OutputFolder() {
    // Deletes whatever is still inside, so a result has to be moved out with MoveOut before this
    // object goes.
    RemoveBelow(held_->folder.Get(), 0);
    (void)unlinkat(held_->parent.Get(), held_->name.c_str(), AT_REMOVEDIR);
}

namespace {

std::unique_ptr<OutputFolder> MakeOutputFolder(const fs::path& parent, const std::string& stem,
                                               std::string& problem) {
    auto held = std::make_unique<OutputFolder::Held>();
    held->parent = Descriptor(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!held->parent) {
        problem = Said(parent, errno);
        return nullptr;
    }
    std::random_device random;
    for (int attempt = 0; attempt < kFolderNameAttempts; ++attempt) {
        // Room for two numbers of eight hexadecimal digits and the closing null: 17 characters.
        char number[20];
        std::snprintf(number, sizeof number, "%08x%08x", random(), random());
        const std::string name = stem + number;
        // mkdirat fails when the name exists in any form, a link included, so a folder that is
        // already there is not adopted. Only that error leads to another name; others would recur
        // and end the attempt.
        if (mkdirat(held->parent.Get(), name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            problem = Said(parent / name, errno);
            return nullptr;
        }
        held->name = name;
        // mkdirat returns no descriptor, so the folder is opened by name, and its owner is then
        // checked. The fchmod that follows sets exactly 0700, whatever the umask took away.
        held->folder = Descriptor(openat(held->parent.Get(), name.c_str(), kFolderFlags));
        struct stat facts;
        // The folder just made, or someone else's put in its place: that one
        // is left as it is, and not used.
        if (!held->folder || fstat(held->folder.Get(), &facts) != 0 || facts.st_uid != geteuid() ||
            fchmod(held->folder.Get(), 0700) != 0) {
            problem = (parent / name).string() + ": was taken by someone else as it was made";
            return nullptr;
        }
        return std::make_unique<OutputFolder>(parent / name, std::move(held));
    }
    problem = parent.string() + ": no folder of a new name can be made there";
    return nullptr;
}

}  // namespace

// Makes the folder next to `place`, so that MoveOut can rename a result to it within one file
// system. For "/srv/out/setup.exe" the name is "/srv/out/.qspack-setup.exe-" and 16 digits.
// Missing parent folders are created and remain.
std::unique_ptr<OutputFolder> OutputFolder::Beside(const fs::path& place, std::string& problem) {
    std::error_code error;
    // Made absolute first, because a bare name such as "setup.exe" has an empty parent path, in
    // which no folder could be created.
    const fs::path full = fs::absolute(place, error);
    if (!error) fs::create_directories(full.parent_path(), error);
    if (error) {
        problem = full.parent_path().string() + ": " + error.message();
        return nullptr;
    }
    return MakeOutputFolder(full.parent_path(),
                            ".qspack-" + full.filename().string().substr(0, kNameKept) + "-",
                            problem);
}

// The temporary folder may lie on another file system than the final place, and then MoveOut
// cannot rename into it.
std::unique_ptr<OutputFolder> OutputFolder::Temporary(std::string& problem) {
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error) {
        problem = "no temporary folder: " + error.message();
        return nullptr;
    }
    return MakeOutputFolder(temporary, ".qspack-", problem);
}

// Creates each missing level and accepts those that exist, so it can be called again for the same
// path. Levels made before a failure stay until the OutputFolder goes.
bool OutputFolder::MakeFolder(const fs::path& relative, std::string& problem) {
    const fs::path shown = path_ / relative;
    const std::optional<std::vector<std::string>> levels = Levels(relative);
    if (!levels) {
        problem = shown.string() + ": no name of a folder below it";
        return false;
    }
    Descriptor current(fcntl(held_->folder.Get(), F_DUPFD_CLOEXEC, 0));
    for (const std::string& level : *levels) {
        // EEXIST may also mean a file or a link of that name; the openat below then fails, and the
        // next round or the check after the loop reports it.
        if (!current || (mkdirat(current.Get(), level.c_str(), 0777) != 0 && errno != EEXIST)) {
            problem = Said(shown, errno);
            return false;
        }
        current = Descriptor(openat(current.Get(), level.c_str(), kFolderFlags));
    }
    if (!current) problem = Said(shown, errno);
    return static_cast<bool>(current);
}

// Creates only the file: its folders must exist already, through MakeFolder. O_EXCL makes a name
// that is taken an error instead of overwriting it, and the umask still applies to the
// permissions.
std::unique_ptr<OutputFile> OutputFolder::MakeFile(const fs::path& relative, std::string& problem,
                                                   unsigned permissions) {
    const fs::path shown = path_ / relative;
    const std::optional<std::vector<std::string>> levels = Levels(relative);
    if (!levels) {
        problem = shown.string() + ": no name of a file below it";
        return nullptr;
    }
    Descriptor folder =
        OpenLevels(held_->folder.Get(), *levels, levels->size() - 1, shown, problem);
    if (!folder) return nullptr;
    Descriptor file(openat(folder.Get(), levels->back().c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions & 0777));
    if (!file) {
        problem = Said(shown, errno);
        return nullptr;
    }
    return std::make_unique<OutputFile>(file.Release());
}

bool OutputFolder::Remove(const fs::path& relative, std::string& problem) {
    const fs::path shown = path_ / relative;
    const std::optional<std::vector<std::string>> levels = Levels(relative);
    if (!levels) {
        problem = shown.string() + ": no name of a file below it";
        return false;
    }
    Descriptor folder =
        OpenLevels(held_->folder.Get(), *levels, levels->size() - 1, shown, problem);
    if (!folder) return false;
    // Without AT_REMOVEDIR this removes no folder, and a link is removed itself, not what it
    // points to.
    if (unlinkat(folder.Get(), levels->back().c_str(), 0) != 0) {
        problem = Said(shown, errno);
        return false;
    }
    return true;
}

std::unique_ptr<PackageFile> OutputFolder::OpenFile(const fs::path& relative,
                                                    std::string& problem) const {
    return OpenFileBelow(held_->folder.Get(), path_, relative, problem);
}

// Opens all the levels, the last one included. The tree has a descriptor of its own, but its
// contents are deleted with the OutputFolder, so it should not be used beyond that.
std::unique_ptr<PackageTree> OutputFolder::OpenTree(const fs::path& relative,
                                                    std::string& problem) const {
    const std::optional<std::vector<std::string>> levels = Levels(relative);
    if (!levels) {
        problem = (path_ / relative).string() + ": no name of a folder below it";
        return nullptr;
    }
    Descriptor folder =
        OpenLevels(held_->folder.Get(), *levels, levels->size(), path_ / relative, problem);
    if (!folder) return nullptr;
    return std::make_unique<PackageTree>(
        path_ / relative,
        std::make_unique<PackageTree::Folder>(PackageTree::Folder{std::move(folder)}));
}

bool OutputFolder::MoveOut(const fs::path& relative, const fs::path& place, std::string& problem) {
    const fs::path shown = path_ / relative;
    const std::optional<std::vector<std::string>> levels = Levels(relative);
    if (!levels) {
        problem = shown.string() + ": no name below it";
        return false;
    }
    Descriptor folder =
        OpenLevels(held_->folder.Get(), *levels, levels->size() - 1, shown, problem);
    if (!folder) return false;
    // A rename within one file system, which replaces an existing file at `place` in one step;
    // across file systems it fails. A relative `place` counts from the current directory. What has
    // been moved is no longer below the folder, so the destructor leaves it alone.
    if (renameat(folder.Get(), levels->back().c_str(), AT_FDCWD, place.c_str()) != 0) {
        problem = Said(place, errno);
        return false;
    }
    return true;
}

}  // namespace qs
