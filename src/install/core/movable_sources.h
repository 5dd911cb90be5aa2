// Which of the package's files setup may move into the installation instead of
// copying them: only files of a folder that is thrown away after the run (the
// single file's unpacked folder), and there only a file that one line of the
// script uses once. A file used twice must still be there for its second use;
// setup.exe is the running image, and the script is read again after the files
// are placed.
//
// Decided in one pass over the script before anything is placed, from facts
// per source sub-folder, never a list of every name. A pattern line is taken
// to read every file of its folder: a folder read by two patterns, or by a
// pattern and a line naming one file, gives each of its files a copy; so does
// one whose single names do not come in ascending order (an order that no name
// repeats in: scripts list a folder sorted, and a list of names seen would
// grow with the package). A name that could
// stand for another spelling of a file (a short name with "~", a character
// whose letter case this rule cannot fold, a stream or a wildcard) makes the
// same of its folder, and of every folder when it is in the folder part.
// Taking a file for used twice costs a copy; the other way round would lose it.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"

namespace qs {

class MovableSources {
  public:
    // Lines are planned as the install loop plans them ("File Copy x64: " lines
    // count only with `wow64`).
    MovableSources(bool wow64, const LeadBytes& leadBytes);

    // One line of the script, as the line reader delivers it.
    void Take(std::string_view line);

    // Whether the source, relative to the package folder as a line names it,
    // may be moved.
    bool MayMove(std::string_view source) const;

  private:
    struct Folder {
        std::string lastName;  // the key of the last single name taken
        bool pattern = false;  // a pattern line reads it
        bool copyAll = false;
    };

    bool wow64_;
    const LeadBytes& leadBytes_;
    std::map<std::string, Folder> folders_;  // by the folder part's key
    bool copyAll_ = false;
};

}  // namespace qs
