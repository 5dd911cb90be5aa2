// Where the tool makes what it writes, before it takes its place. The place
// may lie in a folder that others can write to (a shared build output, a
// network share), where a link planted at a name the tool writes to would make
// it overwrite someone else's file, and a name the tool chose could be taken
// in advance. So everything is made in a folder of the tool's own, made fresh
// beside the place under a random name (retried, never taken over), open to
// nobody else (mode 0700; on Windows a protected DACL that lets in the user,
// SYSTEM and the Administrators, and passes on to what is made in it exactly
// what the place's folder passes on), and held open while it is used: each
// file and folder in it is made through it, new (O_EXCL, CREATE_NEW: never one
// that is there). What is made takes its place in one rename, which replaces
// whatever has that name, a link included, and never writes through it.
//
// Linux and Windows each answer this in a file of their own, beside the
// package tree's.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "pack/tool/package_tree.h"

namespace qs {

// A new file of an output folder, open for writing and reading, closed when it
// goes.
class OutputFile {
  public:
    explicit OutputFile(NativeFile file);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes all the bytes after those written so far; false when they cannot
    // be written whole.
    bool Write(const char* bytes, size_t count);
    // Closes it; false when what was written may not be whole (the system
    // says so only now).
    bool Close();

    NativeFile Native() const { return file_; }
    // The handle, which the caller closes from now on.
    NativeFile Release();

  private:
    NativeFile file_;
};

class OutputFolder {
  public:
    // Beside `place`, in the folder that holds it (made first, with its missing
    // parents, as the place is named). Nothing, and why in `problem`, when
    // none can be made there.
    static std::unique_ptr<OutputFolder> Beside(const std::filesystem::path& place,
                                                std::string& problem);
    // In the system's temporary folder, for what the tool reads and throws away.
    static std::unique_ptr<OutputFolder> Temporary(std::string& problem);
    // Removes it with what is left in it (as itself, never through a link).
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Where it is, for messages and for the programs that make files in it by
    // their names (the cabinet writers).
    const std::filesystem::path& Path() const { return path_; }

    // A folder below it, and its missing parents. False, and why in `problem`,
    // when it cannot be made.
    bool MakeFolder(const std::filesystem::path& relative, std::string& problem);
    // A new file below it (its folder made already), with the permission bits
    // given where the system has them (the umask applies); nothing, and why,
    // when one is there or it cannot be made.
    std::unique_ptr<OutputFile> MakeFile(const std::filesystem::path& relative,
                                         std::string& problem, unsigned permissions = 0666);
    // Deletes a file below it.
    bool Remove(const std::filesystem::path& relative, std::string& problem);

    // A file below it, or a folder below it as a package, read as the package
    // tree reads them.
    std::unique_ptr<PackageFile> OpenFile(const std::filesystem::path& relative,
                                          std::string& problem) const;
    std::unique_ptr<PackageTree> OpenTree(const std::filesystem::path& relative,
                                          std::string& problem) const;

    // Gives an entry below it (a file, or a folder with all it holds) the name
    // `place`, in one rename: a file or link there is replaced, never followed;
    // a folder there must be gone first.
    bool MoveOut(const std::filesystem::path& relative, const std::filesystem::path& place,
                 std::string& problem);

    // What each system keeps of the folder it has made.
    struct Held;
    OutputFolder(std::filesystem::path path, std::unique_ptr<Held> held);

  private:
    std::filesystem::path path_;
    std::unique_ptr<Held> held_;
};

}  // namespace qs
