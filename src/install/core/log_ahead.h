// What the uninstall log holds while an installation is under way. Setup
// writes it before it places anything, so that the uninstaller, run after an
// installation that was killed or ran out of room at any point, finds named
// whatever has been placed: the new install script as it stands, then what
// the earlier installation's log names that the script does not (its files,
// its folders, its program group and shortcuts), then setup's own lines for
// the program group and shortcuts it is about to make. Once the installation
// has run to its end, the log becomes the script and setup's own lines alone,
// as it always was.
//
// The uninstaller removes a log's "Make Dir: " folders in the order of its
// lines, each only when it is empty. The script lists each folder after the
// folders it holds; the earlier log's folders come after the script's, so
// when it adds any, every folder of both is named once more at the end,
// sub-folders first, and each is found empty in its turn.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/core/lead_bytes.h"

namespace qs {

class LogAhead {
  public:
    explicit LogAhead(const LeadBytes& leadBytes) : leadBytes_(leadBytes) {}

    // Each line of the new script, in its order, as the reader gives it.
    void TakeScriptLine(std::string_view line);

    // Each line of the earlier log, in its order, once the script's are all
    // taken: whether it goes into the log after the script. A line the
    // removal acts on does, unless the script holds it as it stands; a line of
    // no kind does not.
    bool TakeEarlierLine(std::string_view line);

    // The "Make Dir: " lines named once more at the end, each sub-folder
    // before the folders that hold it: none when the earlier log adds no
    // folder.
    std::vector<std::string> FolderLinesOnceMore() const;

  private:
    std::string_view ScriptLine(size_t index) const;
    void SortScriptLines();

    LeadBytes leadBytes_;
    // The script's lines of a kind, one after another, and where each is:
    // one buffer, not a string per line, for a script of 20,000 files.
    std::string scriptText_;
    std::vector<std::pair<size_t, size_t>> scriptLines_;
    bool sorted_ = false;
    // The folders of both, and whether the earlier log added one.
    std::vector<std::string> folders_;
    bool earlierFolder_ = false;
};

}  // namespace qs
