// The names of a package folder as the file system stores them, read in one
// search of the folder and looked up there afterwards. A script line that
// names one file takes the name under which the package holds it (its letter
// case, the long name for a short one): a search for that one name tells it,
// but under Wine each search is four requests to its server, as much as the
// rest of placing a file. A script that names hundreds of files of one folder,
// line after line, reads the folder once instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qs {

class SourceNames {
  public:
    struct Entry {
        std::string name;       // the long name, as stored
        std::string shortName;  // empty when it has none
        bool folder = false;
        uint64_t bytes = 0;  // its size as the listing found it
    };

    // The entry that a search for the name (no wildcards, no folder part) in
    // the folder would return, when the folder's listing is at hand and holds
    // it. Nothing means that the search has to answer: the listing is only
    // read at the second name asked of the same folder (one name is cheaper to
    // search for than a large folder is to read), one folder's at a time, and
    // a name it does not hold may have been made since.
    std::optional<Entry> Find(const std::string& folder, std::string_view name);

  private:
    bool Read(const std::string& folder);
    std::optional<Entry> Lookup(std::string_view name) const;

    std::string folder_;  // whose names are asked, as the script spells it
    int asked_ = 0;       // how many names of it have been asked
    bool listed_ = false;
    // The long and short names, each followed by a nul, and per entry where
    // its long and short name start (the short name empty when it has none)
    // and whether it is a folder.
    struct Listed {
        uint32_t longName;
        uint32_t shortName;
        bool folder;
        uint64_t bytes;
    };
    std::string names_;
    std::vector<Listed> entries_;
    // The hash of each long and short name with letter case folded, and its
    // entry, sorted by hash.
    std::vector<std::pair<uint64_t, uint32_t>> index_;
};

}  // namespace qs
