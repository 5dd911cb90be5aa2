/*
 * Puts removal outcomes into words and sums them up as an exit status. The passes over the logs
 * hand each RemovalOutcome to an observer; from it RemovalLine makes one line of text,
 * NamesInstalledFile picks out names of the installation's files, and RemovalTally counts what
 * stayed or waits. Only the tally keeps state, so its status covers just the outcomes counted so
 * far.
 */
#include "uninstall/core/removal_report.h"

#include "base/core/exit_status.h"
#include "diagnostics/core/run_report.h"

namespace qs {
namespace {

std::string_view ItemText(RemovalItem item) {
    switch (item) {
        case RemovalItem::kFile:
            return "File";
        case RemovalItem::kShortcut:
            return "Shortcut";
        case RemovalItem::kFolder:
            return "Folder";
        case RemovalItem::kRegistryKey:
            return "Registry key";
        case RemovalItem::kFileType:
            return "File type";
    }
    // Reached only by a value that is none of the enumerators; the line then has no word for the
    // item.
    return {};
}

std::string_view ResultText(RemovalItem item, RemovalResult result) {
    switch (result) {
        case RemovalResult::kRemoved:
            if (item == RemovalItem::kFileType) return "given back to its earlier program";
            return item == RemovalItem::kFolder ? "removed" : "deleted";
        case RemovalResult::kNotThere:
            return "not there";
        case RemovalResult::kAtRestart:
            return "in use: it goes at the next restart of Windows";
        case RemovalResult::kKept:
            if (item == RemovalItem::kRegistryKey)
                return "kept, since something above is left: the removal can be run again from it";
            return item == RemovalItem::kFolder ? "kept: it still holds something, or is a link"
                                                : "kept: its folder is a link";
        case RemovalResult::kLeft:
            return "left";
    }
    return {};
}

}  // namespace

std::string RemovalLine(const RemovalOutcome& outcome, std::string_view reason) {
    std::string line = std::string(ItemText(outcome.item)) + " " + outcome.path + ": " +
                       std::string(ResultText(outcome.item, outcome.result));
    // Other results drop the error even when one is set: DeleteShortcut passes its error along
    // with kNotThere too.
    if (outcome.result == RemovalResult::kLeft || outcome.result == RemovalResult::kAtRestart) {
        if (!reason.empty()) line += ": " + std::string(reason);
        if (outcome.error != 0) line += " (error " + ErrorCodeText(outcome.error) + ")";
    }
    return line;
}

bool NamesInstalledFile(const RemovalOutcome& outcome) {
    if (outcome.item != RemovalItem::kFile) return false;
    switch (outcome.result) {
        case RemovalResult::kRemoved:
        case RemovalResult::kAtRestart:
        case RemovalResult::kLeft:
            return true;
        // A lookup of "C:\App\a.dll" that finds nothing counts, while a search for "C:\App\*.tmp"
        // that finds nothing does not.
        case RemovalResult::kNotThere:
            // No file has a wildcard in its name, and no double-byte code
            // page uses either as the second byte of a character.
            return outcome.path.find_first_of("*?") == std::string::npos;
        case RemovalResult::kKept:
            return false;
    }
    return false;
}

void RemovalTally::Count(const RemovalOutcome& outcome) {
    if (outcome.result == RemovalResult::kLeft) ++left_;
    if (outcome.result == RemovalResult::kAtRestart) ++atRestart_;
}

int RemovalTally::ExitStatus() const {
    // What is left outweighs what waits: one left and two at the restart give 1603, none left and
    // two at the restart give 3010.
    if (left_ != 0) return kExitIncomplete;
    return atRestart_ != 0 ? kExitRestartRequired : kExitSuccess;
}

}  // namespace qs
