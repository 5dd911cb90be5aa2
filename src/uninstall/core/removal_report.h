// What became of each thing that a removal was to take away, as data: how the
// removal ends (its exit status) and what the diagnostic log tells, step by
// step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qs {

enum class RemovalItem {
    kFile,         // a file that a log names
    kShortcut,     // a shortcut: logged, or the product's own in a shell folder
    kFolder,       // a folder: logged, the program group, the installation folder
    kRegistryKey,  // a key of the product's
    kFileType,     // an image file type the product had claimed
};

enum class RemovalResult {
    kRemoved,    // gone now (a file type: given back or cleared)
    kNotThere,   // there was nothing to remove
    kAtRestart,  // in use: it goes at the next restart of Windows
    kKept,       // left on purpose: a folder that still holds something, a
                 // name behind a link, which removal never goes through, or the
                 // entry of a removal that left something
    kLeft,       // could not be removed; `error` says why
};

struct RemovalOutcome {
    RemovalItem item = RemovalItem::kFile;
    RemovalResult result = RemovalResult::kRemoved;
    std::string path;  // a full path, a key below its root, or an extension
    uint32_t error = 0;
};

// Told each step's outcome, when a caller wants to know them.
using RemovalObserver = std::function<void(const RemovalOutcome&)>;

// Whether the step names a file of the installation whose name the restart
// must not bring a file back to: a file that a log names, as the removal found
// it (deleted, in use, left) or looked for it by its very name (not there).
// Not a pattern's search that found nothing (its path holds the wildcards),
// not a name behind a link (kept), which the removal never goes through, and
// no shortcut, which a log may name anywhere.
bool NamesInstalledFile(const RemovalOutcome& outcome);

// The diagnostic log's line for a step; `reason` is the system's text for its
// error.
std::string RemovalLine(const RemovalOutcome& outcome, std::string_view reason);

// The removal's exit status from its steps: 1603 when anything it was to
// remove is left, else 3010 when something goes only at the restart, else 0.
// A folder kept because it holds what no log lists is the user's, and no
// failure of the removal.
class RemovalTally {
  public:
    void Count(const RemovalOutcome& outcome);
    int ExitStatus() const;
    int Left() const { return left_; }
    int AtRestart() const { return atRestart_; }

  private:
    int left_ = 0;
    int atRestart_ = 0;
};

}  // namespace qs
