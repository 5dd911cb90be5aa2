// What became of one file that setup was to place, as data: what the failure
// record counts and what a report of the installation can tell, file by file.
#pragma once

#include <cstdint>
#include <string>

namespace qs {

enum class PlacementResult {
    // In place now:
    kPlaced,      // a new file where there was none
    kReplaced,    // over the file that was there
    kMovedAside,  // the file there was in use: moved aside (deleted at the
                  // restart), the new one took its name
    kUnchanged,   // nothing to do: the target is the source itself, or a
                  // file within one folder that stays as it is
    // Not in place now:
    kAtRestart,       // the file there is held: the new one waits as ".new" and
                      // takes its name at the restart
    kFailed,          // not placed; `cause` and `error` say why
    kNothingMatches,  // a wildcard pattern matched no file: nothing to place
    kRestNotPlaced,   // a pattern stopped at a file that waits for the restart:
                      // the files after it were not placed
};

struct PlacementOutcome {
    PlacementResult result = PlacementResult::kPlaced;
    // The source file (for a pattern that matched nothing, the search path)
    // and the target, full paths.
    std::string source;
    std::string target;
    // For a file not in place: the file that stopped it (the source when it
    // cannot be read, else the target) and the system's error code.
    std::string cause;
    uint32_t error = 0;

    // Whether the file is where it belongs now.
    bool InPlace() const {
        return result == PlacementResult::kPlaced || result == PlacementResult::kReplaced ||
               result == PlacementResult::kMovedAside || result == PlacementResult::kUnchanged;
    }
    // Whether the installation is incomplete because of it. A file that waits
    // for the restart counts as placed: the restart completes it.
    bool IsFailure() const {
        return result == PlacementResult::kFailed || result == PlacementResult::kRestNotPlaced;
    }
};

}  // namespace qs
