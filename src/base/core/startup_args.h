// The start-up switches and the choice of role. Arguments are the process's
// argument vector: argument 0 is the program's path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

using Arguments = std::vector<std::string>;

enum class Role {
    Setup,          // installs from the folder the program was started from
    Uninstall,      // the installed uninstaller: asks, then hands over to a temporary copy
    TemporaryCopy,  // "-delself <uninstaller>": removes the installation
};

// "-s" (any case) anywhere from argument 1 on.
bool HasSilentSwitch(const Arguments& args);

// "-quiet" (any case) anywhere from argument 1 on: everything "-s" does, and
// nobody is asked or shown anything.
bool HasQuietSwitch(const Arguments& args);

// Whether the run is quiet: "-quiet" says so, or no person can see this
// process's windows (a service's or a SYSTEM agent's window station), whatever
// the other switches say, since nobody could answer a question there.
bool RunsQuietly(const Arguments& args, bool windowStationVisible);

// The file named by "-log" (any case), the argument after the last one; nothing
// when there is none or "-log" is the last argument. As given: a relative name
// is the caller's to resolve.
std::optional<std::string> LogFileArgument(const Arguments& args);

// The handles that the uninstaller hands its temporary copy, as numbers in the
// copy's own handle table: the uninstaller's process, which the copy waits for
// before it deletes the uninstaller's file; the pipe that the copy writes its
// exit status to; and the diagnostic log that the uninstaller opened, which
// the copy writes on in (0 when the run writes none). The copy never opens the
// log by its name again: whatever has that name by then is not the log.
struct HandOver {
    uint64_t uninstaller = 0;
    uint64_t status = 0;
    uint64_t log = 0;
};
inline constexpr std::string_view kHandOverSwitch = "-handover";

// "-handover" followed by the three handles in hexadecimal, as the uninstaller
// writes them (HandOverArguments); nothing when it is missing or malformed.
std::optional<HandOver> HandOverArgument(const Arguments& args);

// The arguments that carry the hand-over: "-handover", then each handle.
Arguments HandOverArguments(const HandOver& handOver);

// An argument as it goes onto a command line that the C runtime splits into
// arguments again: as it is, unless it is empty or holds a blank, a tab, a line
// end or a quote; then quoted, with its quotes, and the backslashes before
// them and before the closing quote, escaped.
std::string QuoteForCommandLine(std::string_view argument);

// Argument 1 is exactly "-delself" and an argument 2 (the uninstaller) follows.
bool IsTemporaryCopy(const Arguments& args);

// ownPath is the program's own full path as the system reports it.
Role ChooseRole(const Arguments& args, std::string_view ownPath);

// In the setup role, running copies are closed without asking when "-s" or "/s"
// (any case) stands anywhere from argument 2 on. Argument 1 does not count.
bool ClosesCopiesWithoutAsking(const Arguments& args);

}  // namespace qs
