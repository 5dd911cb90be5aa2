// Which of the package's files setup may move into the installation instead of
// copying them: only files of a folder that is thrown away after the run (the
// single file's unpacked folder), and there only a file that one line of the
// script uses once. A file used twice must still be there for its second use;
// setup.exe is the running image, and the script is read again after the files
// are placed.
//
// Decided in one pass over the script before anything is placed, from facts
// per source sub-folder, each bounded, and at the moment a file is placed,
// from the names the package holds it under:
// - Single names: up to kMaxNames per folder are kept, so a folder whose few
//   lines come in any order moves; past that, its names must come in
//   ascending order (an order that no name repeats in: scripts list a large
//   folder sorted, and a list of every name would grow with the package).
// - Patterns: up to kMaxPatterns per folder are kept. A file that one of them
//   returns is used twice when another may match its long or its short name
//   (see install/core/wildcard_match.h), or a single name names it. Beside a
//   pattern, a folder keeps up to kMaxNamesBesidePattern single names; a file
//   named so is used twice when a pattern may match it. The short name is
//   known only when a search told it: without it, a file of a folder that a
//   pattern reads is copied.
// A name that could stand for another spelling of a file (a short name with
// "~", a character whose letter case this rule cannot fold, a stream) makes
// its folder copied from, and every folder when it is in the folder part; so
// does a folder past its bounds. Taking a file for used twice costs a copy;
// the other way round would lose it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/core/lead_bytes.h"

namespace qs {

class MovableSources {
  public:
    // Lines are planned as the install loop plans them ("File Copy x64: " lines
    // count only with `wow64`).
    MovableSources(bool wow64, const LeadBytes& leadBytes);

    // One line of the script, as the line reader delivers it.
    void Take(std::string_view line);

    // Whether the source, relative to the package folder, may be moved: its
    // folder part as a line names it and the file's long name. The short name
    // is the one a search returned with the file (empty when it has none), or
    // nothing when no search told it.
    bool MayMove(std::string_view source, std::optional<std::string_view> shortName) const;

    static constexpr size_t kMaxNames = 1024;
    static constexpr size_t kMaxPatterns = 8;
    static constexpr size_t kMaxNamesBesidePattern = 16;

  private:
    struct Folder {
        std::vector<std::string> patterns;  // the name parts of its pattern lines
        // The keys of its single names and how many lines name each (2 for
        // more), while they are within their bound.
        std::map<std::string, int> names;
        bool manyNames = false;  // past kMaxNames: the order decides
        std::string lastName;    // the key of the last single name taken
        bool ascending = true;   // every single name came after the one before
        bool copyAll = false;
    };

    void CopyAll(Folder& folder);
    int NamedBy(const Folder& folder, const std::string& key) const;

    bool wow64_;
    const LeadBytes& leadBytes_;
    std::map<std::string, Folder> folders_;  // by the folder part's key
    bool copyAll_ = false;
};

}  // namespace qs
