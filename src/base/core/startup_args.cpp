#include "base/core/startup_args.h"

#include "base/core/product_files.h"
#include "base/core/text.h"

namespace qs {

bool HasSilentSwitch(const Arguments& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        if (EqualsIgnoreCase(args[i], "-s")) return true;
    }
    return false;
}

bool HasQuietSwitch(const Arguments& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        if (EqualsIgnoreCase(args[i], "-quiet")) return true;
    }
    return false;
}

bool RunsQuietly(const Arguments& args, bool windowStationVisible) {
    return !windowStationVisible || HasQuietSwitch(args);
}

std::optional<std::string> LogFileArgument(const Arguments& args) {
    std::optional<std::string> file;
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (EqualsIgnoreCase(args[i], "-log")) file = args[i + 1];
    }
    return file;
}

namespace {

std::optional<uint64_t> HexNumber(std::string_view text) {
    // Sixteen digits fill 64 bits exactly, so a longer text is refused before the value could
    // overflow.
    if (text.empty() || text.size() > 16) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    return value;
}

std::string Hex(uint64_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // The body runs at least once, so 0 gives "0" and not an empty text, which HexNumber would
    // refuse.
    do {
        text.insert(text.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return text;
}

}  // namespace

std::optional<HandOver> HandOverArgument(const Arguments& args) {
    for (size_t i = 1; i + 3 < args.size(); ++i) {
        if (args[i] != kHandOverSwitch) continue;
        std::optional<uint64_t> uninstaller = HexNumber(args[i + 1]);
        std::optional<uint64_t> status = HexNumber(args[i + 2]);
        std::optional<uint64_t> log = HexNumber(args[i + 3]);
        if (!uninstaller || !status || !log) return std::nullopt;
        return HandOver{*uninstaller, *status, *log};
    }
    return std::nullopt;
}

Arguments HandOverArguments(const HandOver& handOver) {
    return {std::string(kHandOverSwitch), Hex(handOver.uninstaller), Hex(handOver.status),
            Hex(handOver.log)};
}

std::string QuoteForCommandLine(std::string_view argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
        return std::string(argument);
    std::string quoted = "\"";
    // Backslashes are held back until the next character shows whether a quote follows: a\"b comes
    // out as "a\\\"b".
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled, and
        // the quote escaped.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

bool IsTemporaryCopy(const Arguments& args) {
    return args.size() >= 3 && args[1] == "-delself";
}

// The temporary copy is tested first, so -delself decides even when the path holds the setup name.
Role ChooseRole(const Arguments& args, std::string_view ownPath) {
    if (IsTemporaryCopy(args)) return Role::TemporaryCopy;
    if (args.size() >= 2 && EqualsIgnoreCase(args[1], "-install")) return Role::Setup;
    if (AsciiLower(ownPath).find(kSetupExeName) != std::string::npos) return Role::Setup;
    return Role::Uninstall;
}

bool ClosesCopiesWithoutAsking(const Arguments& args) {
    // Starting at 2 means that "setup.exe -s" satisfies HasSilentSwitch but not this function.
    for (size_t i = 2; i < args.size(); ++i) {
        if (EqualsIgnoreCase(args[i], "-s") || EqualsIgnoreCase(args[i], "/s")) return true;
    }
    return false;
}

}  // namespace qs
