/*
 * Puts the outcome of each installation step into one line of text, leaving the writing to the
 * caller. A script line gets its unindented heading from ScriptLineHeading, and the lines on what
 * became of it are indented beneath. Shortcut and registry lines belong to no script line and
 * stand at the margin. Failures go through FailureText, so the reason and the error code look the
 * same everywhere. The functions share no state and can be called in any order.
 */
#include "install/core/installation_report.h"

#include "diagnostics/core/run_report.h"
#include "log/core/log_lines.h"

namespace qs {
namespace {

constexpr std::string_view kIndent = "  ";

std::string Indented(std::string_view text) {
    return std::string(kIndent) + std::string(text);
}

}  // namespace

bool IsBlankLine(std::string_view line) {
    for (char c : line) {
        // Control characters count as white space along with the space and the tab. The cast
        // matters where char is signed: a byte such as 0xE9 would be negative and pass for blank.
        // An empty line is blank too.
        if (static_cast<unsigned char>(c) > ' ') return false;
    }
    return true;
}

std::string ScriptLineHeading(int number, std::string_view line, bool continued) {
    return "Line " + std::to_string(number) + (continued ? ", continued: " : ": ") +
           std::string(line);
}

std::optional<std::string> SkippedLineText(std::string_view line, const ScriptStep& step,
                                           bool wow64) {
    // Comes first because line.front() further down needs at least one character.
    if (IsBlankLine(line)) return std::nullopt;
    // Checked before the line's kind: such a line may well be of a kind that setup acts on, and
    // its prefix would not explain why nothing was done.
    if (step.action == ScriptAction::Outside) {
        return Indented(
            "skipped: a name on it reaches outside its folder, so nothing is read, copied or "
            "made for it");
    }
    const LineKind kind = ClassifyLine(line);
    if (kind == LineKind::None) {
        // A note has no kind of its own, so it is told apart here from a line that setup does not
        // know.
        if (line.front() == '#') return Indented("a note");
        return Indented("skipped: setup knows no line that begins so");
    }
    const LineKindFacts facts = FactsOf(kind);
    switch (facts.setup) {
        case SetupDoes::kNothing:
            if (facts.appendedBySetup)
                return Indented("skipped: a line that setup itself writes into the uninstall log");
            // Tested before the removal round, since this text names the uninstaller as well and
            // so tells more about a kind to which both apply.
            if (facts.deletedBeforeUpgrade) {
                return Indented(
                    "nothing to place: deleted before an upgrade, and by the uninstaller");
            }
            if (facts.removal == RemovalRound::kFiles)
                return Indented("nothing to place: the uninstaller removes this file");
            break;
        case SetupDoes::kCopiesOn64BitWindows:
            // On 64-bit Windows this reason does not hold, and the line falls through to the plain
            // "skipped" at the end.
            if (!wow64) return Indented("skipped: a line for 64-bit Windows only");
            break;
        // Lines that setup acts on are skipped only when a name reaches
        // outside its folder, told above.
        case SetupDoes::kCopies:
        case SetupDoes::kCopiesUnlessProvided:
        case SetupDoes::kMakesFolder:
            break;
    }
    return Indented("skipped");
}

std::string PlacementLine(const PlacementOutcome& outcome, std::string_view reason) {
    switch (outcome.result) {
        case PlacementResult::kPlaced:
            return Indented("placed " + outcome.target);
        case PlacementResult::kReplaced:
            return Indented("replaced " + outcome.target);
        case PlacementResult::kMovedAside:
            return Indented("replaced " + outcome.target +
                            "; the file in use was moved aside and goes at the next restart");
        case PlacementResult::kUnchanged:
            return Indented("unchanged " + outcome.target + ": it is the package's file itself");
        case PlacementResult::kAtRestart:
            return Indented("waits for the restart: " + outcome.target +
                            " is in use; the new file takes its place when Windows restarts (" +
                            std::string(reason) + ")");
        case PlacementResult::kFailed: {
            // The file that stopped it, when that is not the target: the
            // package's file that cannot be read.
            std::string what = outcome.target;
            // With a cause other than the target both are named, as in "failed: <target>: <cause>:
            // <reason> (error 5)"; when they are equal the name appears once.
            if (outcome.cause != outcome.target) what += ": " + outcome.cause;
            return Indented(FailureText(what, reason, outcome.error));
        }
        case PlacementResult::kNothingMatches:
            // Names the source, as no file was found that could have given a target.
            return Indented("nothing matches " + outcome.source);
        // Here the cause is the file that waits for the restart, and the source is the pattern
        // whose later matches were left out.
        case PlacementResult::kRestNotPlaced:
            return Indented("not placed: the files after " + outcome.cause + " that match " +
                            outcome.source + ", since it waits for the restart");
    }
    return {};
}

std::string MadeFolderLine(std::string_view folder, FolderMade made, std::string_view reason,
                           uint32_t error) {
    const std::string name(folder);
    switch (made) {
        case FolderMade::kMade:
            return Indented("made " + name);
        case FolderMade::kThere:
            return Indented("there already: " + name);
        case FolderMade::kThroughLink:
            return Indented("not made: " + name + " lies behind a link, which setup never enters");
        case FolderMade::kFailed:
            // The reason and the error are used in this case alone; the other outcomes ignore
            // them.
            return Indented(FailureText(name, reason, error));
    }
    return {};
}

std::string ProvidedLibraryLine(std::string_view name) {
    return Indented("not copied: Windows' system folder holds " + std::string(name) + " already");
}

std::string ShortcutLine(std::string_view link, std::string_view target, bool saved,
                         std::string_view reason, uint32_t error) {
    std::string line = "Shortcut " + std::string(link) + " to " + std::string(target) + ": ";
    if (saved) return line + "saved";
    // The line already names the shortcut, so the first part stays empty: "failed: <reason> (error
    // 0x80070005)".
    return line + FailureText({}, reason, error);
}

std::string RegistryLine(const RegistryEntry& entry, bool written, std::string_view reason,
                         uint32_t error) {
    std::string line = "Registry HKEY_LOCAL_MACHINE\\" + std::string(entry.key) + " ";
    // An empty name stands for the key's default value. The name is read as a C string, so it must
    // not be null.
    line += *entry.name != '\0' ? "\"" + std::string(entry.name) + "\"" : "(default)";
    // Text is shown in quotes and a number in decimal with its type, for example "Count" = 6
    // (DWORD). Data that is not a string must be a uint32_t, or std::get throws.
    if (const std::string* text = std::get_if<std::string>(&entry.data))
        line += " = \"" + *text + "\"";
    else
        line += " = " + std::to_string(std::get<uint32_t>(entry.data)) + " (DWORD)";
    // The data is shown in both cases, so a failed line still tells what should have been written.
    line += written ? ": written" : ": " + FailureText({}, reason, error);
    return line;
}

}  // namespace qs
