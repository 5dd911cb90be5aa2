// The package as setup will see it: every line that setup skips, cuts short or
// cannot carry out, every file it refuses or never installs, and what the
// wizard and the uninstaller will make of it. Each finding says what setup will
// do and how to mend the package.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pack/core/package.h"

namespace qs {

enum class Severity { Warning, Error };

struct Finding {
    std::string file;  // relative to the package folder
    int line = 1;      // the file's line, from 1; 1 for what concerns a file as a whole
    Severity severity = Severity::Error;
    std::string text;
};

// An earlier version's package, for the check of an upgrade from it.
struct EarlierPackage {
    const PackageIndex& package;
    std::string name;  // how the findings call it: its path as given
};

// The findings, by file and line; with an earlier package, those of an upgrade
// from its installation too.
std::vector<Finding> CheckPackage(const PackageIndex& package,
                                  const EarlierPackage* earlier = nullptr);

// An entry of the package folder on the disk that the package leaves out, and
// why: setup would never install it, or would install something else.
struct LeftOutEntry {
    enum class Why {
        Link,     // a link of any kind, to a file or a folder: never followed
        NoName,   // the code page has no character for part of its name
        Divided,  // a level of its name holds "\" (a Linux name may), which
                  // Windows reads as a separator between folders
    };
    std::string name;  // the names of its levels on the disk, "\" between them
    Why why = Why::Link;
};

// What the left-out entries tell: an error each, since the package lacks
// what the folder holds there.
std::vector<Finding> LeftOutFindings(const std::vector<LeftOutEntry>& entries, int codePage,
                                     const LeadBytes& leadBytes);

// Whether any finding is an error.
bool HasErrors(const std::vector<Finding>& findings);

// "FILE:LINE: error: text", as compilers write them, so that editors and build
// servers can point at the line.
std::string FormatFinding(const Finding& finding);

// A name or text from the package, in double quotes, with its control
// characters and non-ASCII bytes written as \xNN: what a package holds never
// reaches a terminal as a control sequence.
std::string Quoted(std::string_view text);

}  // namespace qs
