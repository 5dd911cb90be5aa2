// Copying a file to a new name, and giving the complete copy the name of the
// file it replaces while it is still open. The copy is what CopyFile with
// fail-if-exists makes: the source's contents, attributes and time of last
// writing. CopyFile closes its copy, and renaming it by path (MoveFileEx) then
// opens it once more: under Wine three more requests to its server process for
// every file replaced.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/win32/folder_security.h"
#include "base/win32/handles.h"

namespace qs {

// What copies read through, kept for a whole installation: it takes its size
// (large enough for most product files in one read) at the first copy.
using CopyBuffer = std::vector<char>;

// Writes a new file's contents through its handle, as WriteFile writes them:
// false with the system's reason in GetLastError().
using ContentsWriter = std::function<bool(HANDLE file)>;

// A copy that may be made by moving its source, which nobody needs after it:
// the rights that files get where the copy is to end up, and its final path
// there (the copy itself may be made elsewhere first).
struct SourceMove {
    FileRightsIn& rights;
    const std::string& target;
};

class CopiedFile {
  public:
    // The copy reads through the buffer, which outlives it.
    explicit CopiedFile(CopyBuffer& buffer) : buffer_(buffer) {}

    // Copies the source to a new file under `path`, which must not be there:
    // the copy never overwrites, and a name that is taken fails with
    // ERROR_FILE_EXISTS. The source is opened first, so a source that cannot be
    // read makes nothing. A copy that fails leaves nothing under `path`. False
    // with the system's reason in GetLastError(). With `folder`, the folder
    // that `path` names held open, the copy is made in that folder by its
    // handle, wherever its name leads now.
    //
    // With `move`, the source itself is renamed to `path` when it can be, on
    // the same volume, and given the DACL of a file made in the target's
    // folder; a source that cannot be moved so is copied. Either way the result
    // is the same file: contents, attributes, time of last writing and rights.
    [[nodiscard]] bool Copy(const std::string& source, const std::string& path,
                            HANDLE folder = nullptr, const SourceMove* move = nullptr);

    // Makes a new file under `path`, as Copy makes one, of what `contents`
    // writes, with the attributes and times of a file made now: a file that
    // cannot be written whole leaves nothing under `path`.
    [[nodiscard]] bool Write(const std::string& path, const ContentsWriter& contents,
                             HANDLE folder = nullptr);

    // Renames the complete copy to `name`, replacing a file of that name when
    // `replace` says so (as MoveFileEx with MOVEFILE_REPLACE_EXISTING would),
    // without opening the copy again. The copy is closed once it has its new
    // name. False with the system's reason in GetLastError() (a target in use,
    // or read-only); the copy then stays open under its own name, for the next
    // step to take it by its handle, not by a name someone may have changed.
    [[nodiscard]] bool RenameTo(const std::string& name, bool replace);
    [[nodiscard]] bool RenameOver(const std::string& target) { return RenameTo(target, true); }

    // Deletes the copy that is still open.
    void Discard();

    // Closes the copy, which keeps its name.
    void Close() { file_.Reset(); }

  private:
    enum class Moved { kMoved, kFailed, kNot };
    Moved MoveSource(const std::string& source, const std::string& path, HANDLE folder,
                     const SourceMove& move);

    CopyBuffer& buffer_;
    UniqueFile file_;
    std::string path_;
};

}  // namespace qs
