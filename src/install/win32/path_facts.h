// What one look at a path tells without opening what it names: whether
// something is there, its attributes, and the figures that tell two files
// apart. Opening a file is a round trip to the file system's driver (under Wine,
// to its server process); a look is not.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace qs {

struct PathFacts {
    DWORD attributes = 0;
    // Whether the figures below were reported (not for a device name).
    bool figures = false;
    LONGLONG size = 0;
    LONGLONG created = 0;
    LONGLONG written = 0;  // the contents
    LONGLONG changed = 0;  // the contents or anything about the file
};

// The facts of the path, or nothing when it names nothing or cannot be looked
// at: exactly when GetFileAttributesA would report INVALID_FILE_ATTRIBUTES, and
// with the same attributes otherwise (the path is read as the file functions of
// this process read it).
std::optional<PathFacts> LookAt(const std::string& path);

// Whether two looks saw two different files. One file has one size and one set
// of times: a copy, however exact, was changed when it was written. Equal facts,
// or facts without figures, prove nothing; the file's identity then has to be
// asked.
bool DifferentFiles(const PathFacts& a, const PathFacts& b);

}  // namespace qs
