/*
 * Judges a package as setup, the wizard and the uninstaller would treat it, and returns findings:
 * errors and warnings with a file, a line and a text. CheckPackage runs a Checker, which looks at
 * names, Qshot6.exe, setup.exe and the agreement first, and then at the script. The script is
 * checked line by line for its form, then planned for 64-bit and for 32-bit Windows, and the later
 * checks read those plans. The checks add to one Findings list, which drops repeats and is sorted
 * at the end. LeftOutFindings stands apart from the Checker: it words findings for entries that
 * were kept out of the package.
 */
#include "pack/core/package_check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "base/core/paths.h"
#include "base/core/product_files.h"
#include "base/core/text.h"
#include "log/core/line_encoding.h"
#include "log/core/log_lines.h"
#include "base/core/file_names.h"
#include "pack/core/installation_plan.h"
#include "base/core/exit_status.h"
#include "install/core/script_essentials.h"
#include "setup/core/web_pages.h"
#include "uninstall/core/removal_paths.h"
#include "wizard/core/wizard_rules.h"

namespace qs {
namespace {

// Of HomePage.url, setup reads the first address line; its start is enough.
constexpr size_t kMaxHomePageBytes = 1u << 20;
// Names that "File Copy: " ... ">" shows in messages are cut to this length.
constexpr size_t kShownText = 60;

// A comma goes before a digit when the digits from it to the end are a multiple of three. 1048576
// has seven digits, so commas fall before the second (six left) and the fifth (three left):
// 1,048,576.
std::string Number(uint64_t n) {
    std::string digits = std::to_string(n);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// A name from the package inside a quoted text of the finding's own.
std::string Escaped(std::string_view text) {
    // Quoted puts one quote at each end, so the length is at least 2 even for empty text, and
    // exactly those two characters are cut off.
    std::string quoted = Quoted(text);
    return quoted.substr(1, quoted.size() - 2);
}

// The text is cut before it is escaped, so no "\xNN" is split in the middle; the shown result can
// therefore be longer than 60. The dots stand outside the quotes, so that they are not taken for
// part of the name.
std::string Shown(std::string_view text) {
    if (text.size() <= kShownText) return Quoted(text);
    return Quoted(text.substr(0, kShownText)) + "...";
}

// The list that all checks write to. It is kept in the order of adding until Sorted puts it in the
// order of the report.
class Findings {
  public:
    void Add(std::string file, int line, Severity severity, std::string text) {
        // The same finding can arise twice: CheckOutcome may see one line in both plans, and its
        // short-name text is the same for both. Severity is not compared, so the first one's
        // stays. The scan is linear, which suits a list of messages meant for reading.
        for (const Finding& f : list_) {
            if (f.file == file && f.line == line && f.text == text) return;
        }
        list_.push_back({std::move(file), line, severity, std::move(text)});
    }
    // Files the finding under the constant and not under the package's own spelling, because
    // Sorted compares file names with that constant letter by letter.
    void Script(int line, Severity severity, std::string text) {
        Add(kUninstallLogName, line, severity, std::move(text));
    }
    std::vector<Finding> Sorted() {
        // The sort is stable, so findings for one line keep the order in which the checks added
        // them. The list itself is sorted in place and a copy is returned.
        std::stable_sort(list_.begin(), list_.end(), [](const Finding& a, const Finding& b) {
            if (a.file != b.file) {
                // The script first: most findings are about it.
                if (a.file == kUninstallLogName || b.file == kUninstallLogName)
                    return a.file == kUninstallLogName;
                return a.file < b.file;
            }
            return a.line < b.line;
        });
        return list_;
    }

  private:
    std::vector<Finding> list_;
};

// --- Prefixes ---------------------------------------------------------------

// What a line of the kind that setup skips leaves undone, in words.
const char* Undone(LineKind kind) {
    // The result completes the sentence "skips the line, so ..." in CheckLineForm. What setup does
    // for the kind decides first; only kinds that setup does nothing for while the script runs
    // reach the tests after the switch.
    const LineKindFacts facts = FactsOf(kind);
    switch (facts.setup) {
        case SetupDoes::kCopies:
        case SetupDoes::kCopiesOn64BitWindows:
        case SetupDoes::kCopiesUnlessProvided:
            return "nothing is copied for it";
        case SetupDoes::kMakesFolder:
            return "the folder is not made";
        case SetupDoes::kNothing:
            break;
    }
    if (facts.appendedBySetup) return "nothing is done for it";
    // Tested before the uninstaller's round: a kind that is deleted before an upgrade and also
    // removed by the uninstaller needs the text that tells of both.
    if (facts.deletedBeforeUpgrade)
        return "its file is neither deleted before an upgrade nor by the uninstaller";
    if (facts.removal == RemovalRound::kFiles) return "the uninstaller does not remove its file";
    return "nothing is done for it";
}

// What the uninstaller does for a line of a kind that setup appends, in words.
const char* WhatTheRemovalDoes(LineKind kind) {
    // The texts are bare verb phrases, because CheckLineForm sets them behind "this one makes the
    // uninstaller". A new one has to fit that sentence.
    switch (FactsOf(kind).removal) {
        case RemovalRound::kShortcuts:
            return "delete that file, and the next setup take its folder for the program group";
        case RemovalRound::kProgramGroups:
            return "remove that folder and its empty parents";
        case RemovalRound::kFiles:
            return "delete what it names";
        case RemovalRound::kSubfolders:
            return "remove that folder when it is empty";
        case RemovalRound::kNone:
            break;
    }
    return "do nothing for it";
}

// Letters and digits only, lower case: "File Copy x64" and "filecopy X64" are
// one head.
std::string Squeezed(std::string_view text) {
    // The colon is dropped along with the blanks, so "File Copy x64:" and "filecopyX64:" both give
    // "filecopyx64". Bytes outside ASCII letters and digits leave no trace either.
    std::string squeezed;
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) squeezed += c;
        if (c >= 'A' && c <= 'Z') squeezed += AsciiToLower(c);
    }
    return squeezed;
}

// The number of single-character insertions, deletions and replacements that turn one text into
// the other, kept in one row instead of a table. At the start of round i, row[j] holds the
// distance between the first i - 1 characters of a and the first j of b. "filcopy" and "filecopy"
// are 1 apart, for the missing "e".
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // The value up and to the left in the table must be saved before it is overwritten: row[0]
        // here, and each later row[j] through `above`.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            // The candidates are, in order, dropping a character of a, adding one of b, and
            // pairing the two. The comparison adds 1 when the characters differ and 0 when they
            // agree.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The prefix of a kind without its closing blank: "File Copy:".
std::string_view Head(LineKind kind) {
    // Takes for granted that a prefix ends in exactly one blank. MisspelledPrefix builds on what
    // is left ending in the colon, which it cuts off in turn to get the bare words.
    std::string_view prefix = LinePrefix(kind);
    return prefix.substr(0, prefix.size() - 1);
}

// A line of no kind that was meant to be one: the kind, and why setup does not
// see it as one.
struct Misspelling {
    LineKind kind;
    // Follows the words "the line " in CheckLineForm's finding, so it begins with a verb.
    std::string why;
};

// Meant for lines that ClassifyLine gives no kind; the last two reasons hold only for those. Two
// shapes are recognized: a head with a colon near the start of the line, compared with the known
// heads by distance, and the exact words of a prefix without the colon. Other lines are taken for
// plain text and give nothing.
std::optional<Misspelling> MisspelledPrefix(std::string_view line) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view text = line.substr(start);
    size_t colon = text.find(':');
    constexpr size_t kLongestHead = 24;

    // What looks like a comment is one.
    if (text.front() == '#' || text.front() == ';' || text.front() == '/' || text.front() == '\'' ||
        StartsWith(AsciiLower(text.substr(0, 4)), "rem ")) {
        return std::nullopt;
    }
    // A colon further along belongs to the rest of the line, which is then tried for a prefix
    // without a colon. Once a colon is near enough, that second form is not tried any more: a head
    // unlike all the kinds ends the search.
    if (colon != std::string_view::npos && colon <= kLongestHead) {
        const std::string written(text.substr(0, colon + 1));
        const std::string squeezed = Squeezed(written);
        // The kind whose head is spelled the same apart from case and blanks, or
        // else the nearest within two slips.
        std::optional<LineKind> nearest;
        // Starting at 3 with a strict "<" admits distances 0 to 2. "Fil Cpy:" squeezes to
        // "filcpy", which is 2 from "filecopy" and still counts. Between kinds equally near, the
        // first in kLineKinds is kept.
        size_t distance = 3;
        for (LineKind kind : kLineKinds) {
            size_t d = EditDistance(squeezed, Squeezed(Head(kind)));
            if (d < distance) {
                nearest = kind;
                distance = d;
            }
        }
        if (!nearest) return std::nullopt;
        const std::string_view head = Head(*nearest);
        const std::string expected = Quoted(LinePrefix(*nearest));
        // The reasons are tested from here on in an order that counts. A correct head behind
        // blanks must be caught first, since the spelling tests would find nothing wrong with it;
        // a misspelled head behind blanks is told of as misspelled.
        if (start != 0 && text.substr(0, head.size()) == head)
            return Misspelling{*nearest, "begins with a blank before " + expected};
        if (distance != 0)
            return Misspelling{*nearest, "begins with " + Quoted(written) +
                                             ", which is no prefix; " + expected + " is one"};
        // Distance 0 with a different spelling means that only case, blanks or punctuation differ.
        // "file copy:" gets the remark on letter case; "FileCopy:" does not, as it differs by more
        // than case.
        if (written != head) {
            return Misspelling{
                *nearest, "begins with " + Quoted(written) + ", not " + expected +
                              (EqualsIgnoreCase(written, head) ? " (letter case counts)" : "")};
        }
        // Here the head is exact and begins the line, so the trouble lies after the colon: "File
        // Copy:" alone names nothing, and "File Copy:Qshot6.exe" lacks the blank.
        if (text.size() == head.size())
            return Misspelling{*nearest, "names nothing after " + expected};
        return Misspelling{*nearest, "has no blank after the colon of " + expected};
    }
    // "File Copy Qshot6.exe": the words of a prefix, then a blank, without the colon.
    for (LineKind kind : kLineKinds) {
        std::string_view words = Head(kind);
        words.remove_suffix(1);
        // At least one character must follow the blank, so the bare words of a prefix with nothing
        // behind them are left alone.
        if (text.size() > words.size() + 1 &&
            EqualsIgnoreCase(text.substr(0, words.size()), words) && text[words.size()] == ' ') {
            return Misspelling{kind, "has no colon after " + Quoted(words)};
        }
    }
    return std::nullopt;
}

// --- Names ------------------------------------------------------------------

std::string WhyOutside(std::string_view name) {
    // Finds words for a name that has already been refused and does not judge it: the last answer
    // is what remains when the other reasons do not fit. "C:\a.txt" has its colon at index 1 and
    // names a drive; in "a.txt:x" the colon comes later and names a stream.
    if (!name.empty() && (name.front() == '\\' || name.front() == '/'))
        return "is an absolute path";
    size_t colon = name.find(':');
    if (colon == 1) return "names a drive";
    if (colon != std::string_view::npos) return "names a stream of a file (\":\")";
    return "climbs out of its folder";
}

// Whether setup counts the line's failure against the installation: a file it
// was told by name to place and could not. It then goes on with the script and,
// at its end, reports the installation incomplete. A folder that cannot be made
// counts against nothing, and nor does a pattern that finds no file.
bool SetupNotesFailure(const LineOutcome& o) {
    switch (o.failure) {
        case LineFailure::SourceMissing:
        case LineFailure::NoTargetFolder:
        case LineFailure::TargetIsFolder:
        // Setup's search for the name fails: no pattern that matched nothing.
        case LineFailure::WildcardInFolder:
        case LineFailure::WildcardWithTarget:
            return true;
        // A line with ">" copies the folder as a file, which fails; a search
        // passes a folder over.
        case LineFailure::SourceIsFolder:
            // The outcome does not record whether the line had a ">", so its text is split again
            // to find out.
            return SplitCopyPayload(LinePayload(o.line->text, o.kind)).target.has_value();
        case LineFailure::NoInstallFolder:
        case LineFailure::PathTooLong:
        case LineFailure::RefusedCharacter:
            // These failures can come from copy lines and from "Make Dir: " lines alike. Only a
            // copy leaves out a file, so the action decides.
            return o.action != ScriptAction::MakeDir;
        case LineFailure::None:
        case LineFailure::NameOutside:
        case LineFailure::NothingMatches:
        case LineFailure::OnlyFoldersMatch:
        case LineFailure::NoParentFolder:
            return false;
    }
    return false;
}

// What a copy line's failure means, in words.
std::string FailureText(const LineOutcome& o, const PackageIndex& package,
                        const InstallationPlan& plan);

std::string LineFailureText(const LineOutcome& o, const PackageIndex& package,
                            const InstallationPlan& plan) {
    // The added sentence begins with a blank because the failure's own text ends in a full stop. A
    // line without failure gives an empty text, and SetupNotesFailure adds nothing to that.
    std::string text = FailureText(o, package, plan);
    if (SetupNotesFailure(o)) {
        text += " Setup then ends the installation as incomplete (exit status " +
                std::to_string(kExitIncomplete) + ").";
    }
    return text;
}

std::string FailureText(const LineOutcome& o, const PackageIndex& package,
                        const InstallationPlan& plan) {
    const std::string name = Shown(o.failedName);
    const bool pattern = o.action == ScriptAction::Copy || o.action == ScriptAction::ProbeCopy;
    // A pattern can place some files and then stop at one that fails. Saying that nothing was
    // copied would be untrue then, so the words depend on what was placed.
    const char* nothing =
        o.placed.empty() ? "nothing is copied for this line" : "the files after it are not placed";
    switch (o.failure) {
        case LineFailure::None:
            return {};
        case LineFailure::NameOutside:
            return "setup refuses the line: " + name + " " + WhyOutside(o.failedName) +
                   ", and nothing is done for it. Names are relative: to the package folder "
                   "left of \">\", to the installation folder right of it.";
        case LineFailure::SourceMissing: {
            std::string text = "the package has no file " + name + ": " + nothing + ".";
            // One hint at most is added, the likeliest cause first: notes taken as part of the
            // name, then a leading blank, and then a file of that name elsewhere in the package.
            if (o.failedName.find(" | ") != std::string::npos) {
                text +=
                    " Setup does not cut notes off the lines it copies from: put notes only on "
                    "\"File Del: \" and \"File Overwrite: \" lines.";
            } else if (!o.failedName.empty() &&
                       (o.failedName.front() == ' ' || o.failedName.front() == '\t')) {
                text += " The name begins with a blank, which belongs to it.";
            } else {
                // The same name in another folder of the package.
                const LeadBytes& lead = package.leadBytes();
                // Only the last parts are compared, so for a missing "bin\a.dll" a "lib\a.dll" is
                // suggested. The search stops at the first match in the package's order, as one
                // pointer is enough.
                const std::string wanted = NameKey(package.LastOf(o.failedName), lead);
                for (const PackageEntry& entry : package.package().entries) {
                    if (!entry.folder && NameKey(package.LastOf(entry.name), lead) == wanted) {
                        text += " The package has " + Quoted(entry.name) + ".";
                        break;
                    }
                }
            }
            return text;
        }
        case LineFailure::SourceIsFolder:
            return name + " is a folder of the package; setup copies files, not folders, and " +
                   nothing + ". Make it with \"Make Dir: \" and copy its files with a pattern.";
        case LineFailure::NothingMatches:
            return "the pattern " + name + " matches no file of the package: " + nothing +
                   " (setup goes on, as a pattern may match nothing).";
        case LineFailure::OnlyFoldersMatch:
            return "the pattern " + name +
                   " matches only folders, which setup never copies: " + nothing +
                   " (setup goes on, as a pattern may match nothing).";
        case LineFailure::WildcardInFolder:
            return "a wildcard before the last \"\\\" of " + name +
                   ": setup's search finds nothing, and " + nothing +
                   ". Wildcards work in the last part of a name only.";
        case LineFailure::WildcardWithTarget:
            return "a pattern on a line with \">\": setup takes " + name +
                   " for the name of one file and copies nothing. Patterns work only on lines "
                   "without \">\".";
        case LineFailure::NoInstallFolder: {
            // Both copy and "Make Dir: " lines can run into the missing folder, and the words say
            // what the line in question fails to do.
            std::string text =
                std::string(
                    "on a fresh installation the installation folder does not exist yet "
                    "when this line runs, so ") +
                (o.action == ScriptAction::MakeDir ? "the folder is not made"
                                                   : "nothing is copied for it") +
                " (an upgrade has the folder).";
            // The line that makes the folder, if there is one, stands below this line; otherwise
            // the folder would have been there already. That is why the advice is to move this
            // line down. Without such a line the script needs a new beginning, and the text after
            // the loop says so.
            for (const LineOutcome& maker : plan.lines) {
                if (maker.madeInstallFolder) {
                    return text + " Setup makes it at line " + std::to_string(maker.line->number) +
                           " (" + Shown(maker.line->text) +
                           "), the first copy without \">\" that finds a file: move this line "
                           "below it.";
                }
            }
            return text +
                   " No line makes it: setup makes it only at the first copy without \">\" that "
                   "finds a file. Begin the script with \"File Copy: Qshot6.exe\".";
        }
        case LineFailure::NoTargetFolder:
            // failedName holds the missing folder for this failure, not the file, so it can go
            // straight into the suggested "Make Dir: " line. Escaped is used there because the
            // suggestion stands in quotes of its own.
            return "the folder " + name + " has not been made when this line runs on a fresh " +
                   "installation, so " + nothing + ". Add \"Make Dir: " + Escaped(o.failedName) +
                   "\" above the line.";
        case LineFailure::TargetIsFolder:
            return "a folder stands where " + name +
                   " goes; setup never replaces a folder with a file, and " + nothing + ".";
        case LineFailure::NoParentFolder:
            return "the folder " + name +
                   " has not been made when this line runs on a fresh installation; setup makes "
                   "one level at a time, so the folder is not made. Add \"Make Dir: " +
                   Escaped(o.failedName) + "\" above the line.";
        case LineFailure::PathTooLong:
            // The plan keeps the name but not the length, so the path is joined again the way it
            // was judged: below the default folder of the plan's own system. That folder differs
            // between 32-bit and 64-bit Windows, so a name can be too long in one plan and fit in
            // the other.
            return "below the default installation folder the path of " + name + " has " +
                   std::to_string(JoinPath(DefaultInstallFolder(plan.system), o.failedName,
                                           package.leadBytes())
                                      .size()) +
                   " characters; setup refuses paths over " + std::to_string(kMaxPathLength) +
                   ", and " + (pattern ? nothing : "the folder is not made") +
                   ". Shorten the name.";
        case LineFailure::RefusedCharacter:
            return "Windows refuses the character " +
                   Quoted(std::string(
                       1, RefusedCharacter(o.failedName, package.leadBytes()).value_or('?'))) +
                   " in a name, so setup cannot make " + name + ", and " +
                   (pattern ? nothing : "the folder is not made") + ".";
    }
    return {};
}

// A line that places nothing because the package has nothing for its pattern
// leaves setup's installation whole: setup goes on and reports success. Every
// other failure leaves out a file that the line names, or a folder.
Severity FailureSeverity(LineFailure failure) {
    return failure == LineFailure::NothingMatches || failure == LineFailure::OnlyFoldersMatch
               ? Severity::Warning
               : Severity::Error;
}

// --- The checker --------------------------------------------------------------

class Checker {
  public:
    // Keeps a reference and a pointer, so both arguments must live until Run has returned. A null
    // `earlier` leaves out the upgrade check and nothing else.
    Checker(const PackageIndex& package, const EarlierPackage* earlier)
        : package_(package), earlier_(earlier) {}

    // A failed check does not stop the ones after it, so one run tells of troubles with the
    // product, setup.exe, the agreement and the script together. Only the script's own checks
    // depend on an earlier answer: they need the script file.
    std::vector<Finding> Run() {
        CheckNames();
        const PackageEntry* script = package_.Find(kUninstallLogName);
        // Asked of the index and not concluded from an empty ReadScript, because a script file
        // with no bytes also reads as empty. Such a file is still checked, and told of as one that
        // installs nothing.
        if (script == nullptr || script->folder) {
            findings_.Add(kUninstallLogName, 1, Severity::Error,
                          "the package has no install script: setup refuses it as damaged and "
                          "installs nothing. Add QshUnInst.log beside setup.exe.");
        }
        CheckProduct();
        CheckSetup();
        CheckAgreement();
        if (script != nullptr && !script->folder) CheckScript(ReadScript(package_));
        return findings_.Sorted();
    }

  private:
    // What the script as a whole lacks is told at its first line.
    static constexpr int kWholeScript = 1;

    const LeadBytes& Lead() const { return package_.leadBytes(); }

    void CheckNames() {
        for (const PackageEntry& entry : package_.package().entries) {
            // Only the last part of the name is judged. A folder with a bad name is told of at its
            // own entry, not again at each file below it.
            std::string why = WhyNotAWindowsName(package_.LastOf(entry.name), Lead());
            if (!why.empty()) {
                findings_.Add(entry.name, 1, Severity::Error,
                              "Windows cannot hold a " +
                                  std::string(entry.folder ? "folder" : "file") +
                                  " of this name (" + why +
                                  "): it never reaches the user's machine. Rename it.");
            }
        }
        for (const auto& group : package_.CaseClashes()) {
            std::string names;
            for (const PackageEntry* entry : group)
                names += (names.empty() ? "" : " and ") + Quoted(entry->name);
            // Filed under the last entry of the group, while the text names them all: the group is
            // one finding, not one for each spelling.
            findings_.Add(group.back()->name, 1, Severity::Error,
                          names +
                              " differ only in letter case: Windows holds one of them, and "
                              "which one is left to chance. Rename or remove one.");
        }
    }

    void CheckProduct() {
        const PackageEntry* product = package_.Find(kProductExeName);
        if (product == nullptr || product->folder) {
            findings_.Add(kProductExeName, 1, Severity::Error,
                          "the package has no Qshot6.exe: setup reads the version being installed "
                          "from it, and refuses the package as damaged without it.");
            return;
        }
        std::optional<PeImage> image = package_.Image(*product);
        if (!image) {
            findings_.Add(product->name, 1, Severity::Error,
                          "Qshot6.exe is no Windows program, so it has no version that setup can "
                          "read: setup refuses the package as damaged.");
        } else if (!image->fileVersion) {
            findings_.Add(product->name, 1, Severity::Error,
                          "Qshot6.exe has no version resource that setup can read (resource 1 of "
                          "type VERSIONINFO with its fixed file information): setup refuses the "
                          "package as damaged. Give the program a version resource.");
        } else if (image->fileVersion->major == 0) {
            findings_.Add(product->name, 1, Severity::Error,
                          "the file version of Qshot6.exe is " +
                              FormatVersion(*image->fileVersion) +
                              ": setup takes a major version of 0 for a damaged package and "
                              "refuses it. Give it a version of 1.0.0.0 or above.");
        }
    }

    // Only the headers are asked for here. Unlike Qshot6.exe, setup.exe needs no version resource
    // to pass.
    void CheckSetup() {
        const PackageEntry* setup = package_.Find(kSetupExeName);
        if (setup == nullptr || setup->folder) {
            findings_.Add(kSetupExeName, 1, Severity::Error,
                          "the package has no setup.exe: nothing can start the installation, and "
                          "the uninstaller is copied from it. Put setup.exe beside the script.");
        } else if (!package_.Image(*setup)) {
            findings_.Add(setup->name, 1, Severity::Error,
                          "setup.exe is no Windows program: the installation cannot start.");
        }
    }

    void CheckAgreement() {
        const PackageEntry* agreement = package_.Find(kAgreementFile);
        if (agreement == nullptr || agreement->folder) {
            findings_.Add(kAgreementFile, 1, Severity::Warning,
                          "the package has no agreement.txt: the wizard's agreement page shows an "
                          "empty box (silent installations do not show it).");
            return;
        }
        // No return here: the part that the wizard does show is still looked through below.
        if (agreement->size > kMaxAgreementBytes) {
            findings_.Add(agreement->name, 1, Severity::Warning,
                          "the agreement has " + Number(agreement->size) +
                              " bytes; the wizard shows its first " + Number(kMaxAgreementBytes) +
                              ", and the rest never reaches the user. Shorten it.");
        }
        // Reads no more than the wizard shows, so a NUL or a bare LF beyond that part gives no
        // finding.
        const std::string text = package_.Read(*agreement, kMaxAgreementBytes);
        int line = 1;
        // The first trouble ends the scan, so a file saved with LF ends gives one warning and not
        // one for each line.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\0') {
                findings_.Add(agreement->name, line, Severity::Warning,
                              "a NUL byte: the wizard's text box ends the agreement here, and "
                              "the rest is not shown.");
                break;
            }
            if (text[i] == '\n') {
                // The test for 0 comes first because an LF at the very start has no character
                // before it. The line number goes up only past a CR LF, which is enough, as the
                // scan stops at the first LF without one.
                if (i == 0 || text[i - 1] != '\r') {
                    findings_.Add(agreement->name, line, Severity::Warning,
                                  "the line ends in LF alone: the wizard's text box breaks lines "
                                  "only at CR LF, so the agreement runs together there. Save it "
                                  "with CR LF line ends.");
                    break;
                }
                ++line;
            }
        }
    }

    void CheckHomePage(const InstallationPlan& plan) {
        const PackageEntry* page = package_.Find(kHomePageName);
        // A package without the page gets no finding from this check.
        if (page == nullptr || page->folder) return;
        const std::string bytes = package_.Read(*page, kMaxHomePageBytes);
        // Counts what has been handed out across calls of the lambda below, which therefore takes
        // it by reference. When all bytes are gone n is 0, which ends the reading.
        size_t offset = 0;
        std::optional<std::string> address =
            HomePageAddressLine([&](char* buffer, size_t capacity) {
                size_t n = std::min(capacity, bytes.size() - offset);
                std::copy_n(bytes.data() + offset, n, buffer);
                offset += n;
                return n;
            });
        if (!address) {
            const bool https = bytes.find("URL=https://") != std::string::npos;
            findings_.Add(page->name, 1, Severity::Warning,
                          std::string(https ? "setup reads only an address line that begins "
                                              "\"URL=http://\", and this one begins "
                                              "\"URL=https://\""
                                            : "no line begins \"URL=http://\"") +
                              ": after a fresh installation setup opens the maker's "
                              "\"/qspro/installed.asp\" instead of the install page with the "
                              "query.");
        }
        bool installed = false;
        for (const Placement& file : plan.files) {
            // The target is compared and not the source. A page copied from another name to
            // HomePage.url counts; one placed in a sub-folder does not, since setup looks in the
            // installation folder itself.
            if (EqualsIgnoreCase(file.target, kHomePageName)) installed = true;
        }
        if (!installed) {
            findings_.Add(page->name, 1, Severity::Warning,
                          "setup reads HomePage.url from the installation folder, and no line of "
                          "the script puts it there. Add \"File Copy: HomePage.url\".");
        }
    }

    // Goes from the raw bytes to the single lines and then to what the lines do together. Checks
    // on the bytes and on the form need no plan and do not depend on the system; the rest work on
    // the plans. The order matters little for the report, since the findings are sorted, but those
    // for one line keep it.
    void CheckScript(const std::string& bytes) {
        CheckScriptBytes(bytes);
        const std::vector<ScriptLine> lines = ReadScriptLines(bytes);
        for (const ScriptLine& line : lines) CheckLineForm(line);

        // The plans point into `lines`, so that vector must outlive them and must not change. Both
        // are made from the same vector, which lets a line be recognized in the other plan by its
        // address.
        const InstallationPlan plan64 = PlanInstallation(package_, lines, {true});
        const InstallationPlan plan32 = PlanInstallation(package_, lines, {false});
        for (const LineOutcome& o : plan64.lines) CheckOutcome(o, plan64, "");
        for (const LineOutcome& o : plan32.lines) {
            if (o.failure == LineFailure::None || o.upgradeOnly) continue;
            // The 64-bit plan has been told of in full, so a 32-bit failure is news only when the
            // same line did not fail there in the same way. A line that fails on both for
            // different reasons is told of twice, the second time with the system named.
            auto same = std::find_if(
                plan64.lines.begin(), plan64.lines.end(),
                [&](const auto& o64) { return o64.line == o.line && o64.failure == o.failure; });
            if (same == plan64.lines.end()) CheckOutcome(o, plan32, "on 32-bit Windows, ");
        }
        CheckLibraries(plan64);
        CheckTargets(plan64);
        // CheckEssentials runs first, as an argument of this call. Its result keeps
        // CheckRequiredFiles from telling of a line that is already known to be missing.
        CheckRequiredFiles(plan64, plan32, CheckEssentials(lines));
        CheckUnused(plan64, plan32, lines);
        CheckRemoval(plan64);
        CheckHomePage(plan64);
        if (earlier_) CheckUpgrade(lines);
    }

    // What an upgrade from the earlier package's installation leaves of it:
    // files that this version neither places again nor deletes, and folders
    // that no line names, stay in the installation folder for good.
    void CheckUpgrade(const std::vector<ScriptLine>& lines) {
        // Names already told of, for both systems together. The 64-bit pass comes first, so "on
        // 32-bit Windows" appears only for what stays there and not on 64-bit Windows.
        std::set<std::string> told;
        for (const bool windows64 : {true, false}) {
            const TargetSystem system{windows64};
            // The earlier package is installed in thought by its own script on the same system,
            // and the new script is planned over the result. If the earlier script placed
            // "old.dll" and the new one does not mention it, the file is in keptFiles; a "File
            // Del: old.dll" line takes it out.
            const EarlierInstallation installed = InstallationOf(earlier_->package, system);
            const InstallationPlan plan = PlanInstallation(package_, lines, system, &installed);
            const std::string on = windows64 ? "" : "on 32-bit Windows, ";
            const std::string from = " of the earlier installation (" + earlier_->name + ")";
            // Decides how the sentence ends: whether the file outlives the uninstaller as well.
            // Keys are compared because the two lists may spell a name differently.
            auto leftAfterRemoval = [&](const std::vector<std::string>& left,
                                        const std::string& name) {
                return std::any_of(left.begin(), left.end(), [&](const std::string& l) {
                    return NameKey(l, Lead()) == NameKey(name, Lead());
                });
            };
            for (const std::string& file : plan.keptFiles) {
                if (!told.insert(NameKey(file, Lead())).second) continue;
                findings_.Script(
                    kWholeScript, Severity::Error,
                    on + Quoted(file) + from +
                        " stays after an upgrade from it: no line of this script places it "
                        "again or deletes it" +
                        (leftAfterRemoval(plan.leftFiles, file)
                             ? ", and the uninstaller leaves it too."
                             : "; the uninstaller removes it only at the end.") +
                        " Add \"File Del: " + Escaped(file) +
                        "\" (qspack build --previous writes these lines).");
            }
            for (const std::string& folder : plan.keptFolders) {
                // A folder's key gets a "\" at its end, which keeps it apart from the key of a
                // file with the same name in the shared set.
                if (!told.insert(NameKey(folder, Lead()) + "\\").second) continue;
                findings_.Script(kWholeScript, Severity::Error,
                                 on + "the folder " + Quoted(folder) + from +
                                     " stays after an upgrade from it, and after the removal "
                                     "(with the installation folder): no \"Make Dir: \" line "
                                     "of this script names it. Add \"Make Dir: " +
                                     Escaped(folder) +
                                     "\" above \"File Copy: Qshot6.exe\", where a fresh "
                                     "installation passes over it (qspack build --previous "
                                     "writes these lines).");
            }
        }
    }

    void CheckScriptBytes(const std::string& bytes) {
        // Only the first line carries the mark, so only it can be lost to those releases. The
        // warning is therefore left out when the first line, read without the mark, is of no kind:
        // skipping it changes nothing.
        if (IsUtf8File(bytes) &&
            ClassifyLine(ReadMark(bytes.substr(0, bytes.find('\n')), true).text) !=
                LineKind::None) {
            findings_.Script(1, Severity::Warning,
                             "the script is UTF-8 (it begins with the UTF-8 mark), and setup "
                             "programs of releases before UTF-8 scripts read the mark as part of "
                             "this line and skip it. Begin the script with a comment line.");
        }
        // Returns before the search for hidden bytes. In UTF-16 an ASCII character has a NUL as
        // one of its two bytes, so nearly every line would add a NUL finding that has the same
        // cause.
        if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
            findings_.Script(1, Severity::Error,
                             "the script is UTF-16 text: setup reads ANSI text and finds no line "
                             "it knows in it. Save it as plain ANSI text.");
            return;
        }
        for (const ScriptByte& b : FindHiddenBytes(bytes)) {
            const std::string column = "column " + std::to_string(b.column);
            switch (b.kind) {
                case ScriptByte::Kind::Nul:
                    findings_.Script(b.line, Severity::Error,
                                     "a NUL byte at " + column +
                                         ": setup ends the line there and ignores the rest of it. "
                                         "Remove the byte.");
                    break;
                case ScriptByte::Kind::CtrlZ:
                    // The byte does harm only when text stands behind it. With nothing after it
                    // the script is still read whole, and a warning will do, for the lines that
                    // may be added later.
                    if (b.linesAfter > 0) {
                        findings_.Script(b.line, Severity::Error,
                                         "a Ctrl-Z byte at " + column +
                                             ": setup stops reading the script there, and the " +
                                             std::to_string(b.linesAfter) +
                                             " line(s) with text after it are never carried "
                                             "out. Remove the byte.");
                    } else {
                        findings_.Script(b.line, Severity::Warning,
                                         "a Ctrl-Z byte at " + column +
                                             ": setup stops reading the script there (nothing "
                                             "follows it now). Remove the byte.");
                    }
                    break;
                case ScriptByte::Kind::LoneCr:
                    findings_.Script(b.line, Severity::Error,
                                     "a CR byte without LF at " + column +
                                         ": setup does not end the line there, and reads what "
                                         "follows as part of this line. End lines with CR LF or "
                                         "LF.");
                    break;
            }
        }
    }

    // Looks at one line by itself, without regard to the package or to other lines. The later
    // pieces of an overlong line are handled first and leave early; the first piece goes through
    // the same tests as an ordinary line.
    void CheckLineForm(const ScriptLine& line) {
        const LineKind kind = ClassifyLine(line.text);
        if (line.continuation) {
            // A rest of blanks alone loses nothing by being cut off.
            if (line.text.find_first_not_of(" \t\r\n") == std::string::npos) return;
            // A cut can fall right before words that form a prefix, and the rest is then carried
            // out as a line that nobody wrote. The finding says whether this happens.
            std::string rest = kind == LineKind::None ? "which it skips"
                                                      : "which it carries out as a " +
                                                            Quoted(LinePrefix(kind)) + " line";
            findings_.Script(
                line.number, Severity::Error,
                "the line has " + std::to_string(line.fileLineLength) +
                    " characters; setup reads at most " + std::to_string(kMaxLinePiece) +
                    " at a time, so it acts on a line cut short and reads the rest "
                    "from " +
                    Shown(line.text) + " on as a line of its own, " + rest + ". Shorten the line.");
            return;
        }
        // A line with no kind and no likely misspelling is taken for a comment, and gives no
        // finding.
        if (kind == LineKind::None) {
            if (std::optional<Misspelling> m = MisspelledPrefix(line.text)) {
                findings_.Script(line.number, Severity::Error,
                                 "the line " + m->why +
                                     ": setup knows no prefix here and skips "
                                     "the line, so " +
                                     Undone(m->kind) + ".");
            }
            return;
        }
        // There is no return after this warning, so a line of such a kind is also tested for a
        // name that the uninstaller refuses.
        if (FactsOf(kind).appendedBySetup) {
            findings_.Script(line.number, Severity::Warning,
                             std::string("setup appends ") + Quoted(LinePrefix(kind)) +
                                 " lines itself; in the script this one makes the uninstaller " +
                                 WhatTheRemovalDoes(kind) + ". Remove the line.");
        }
        // Only for kinds that remove without placing. The names on lines that place something are
        // judged in the plan, and CheckOutcome reports them as NameOutside.
        if (RemovesWithoutPlacing(kind) && !SafeRemovalName(line.text, kind, Lead())) {
            std::string_view name = RemovalName(line.text, kind);
            findings_.Script(line.number, Severity::Warning,
                             "the uninstaller refuses this line: " + Shown(name) + " " +
                                 WhyOutside(name) + ", and nothing is removed for it.");
        }
    }

    void CheckOutcome(const LineOutcome& o, const InstallationPlan& plan, const std::string& on) {
        // Lines marked upgradeOnly fail on a fresh installation as expected. They are just what
        // CheckUpgrade recommends: a "Make Dir: " above the line that makes the installation
        // folder.
        if (o.failure != LineFailure::None && !o.upgradeOnly) {
            findings_.Script(o.line->number, FailureSeverity(o.failure),
                             on + LineFailureText(o, package_, plan));
        }
        // Told of whether or not the line failed, since the files concerned are not among those it
        // placed.
        for (const std::string& file : o.shortNameOnly) {
            findings_.Script(o.line->number, Severity::Error,
                             "the pattern returns " + Quoted(file) +
                                 " only through the short name that some volumes give it (its "
                                 "extension cut to three letters): it is copied on such systems "
                                 "and not on others. Name the file in a line of its own.");
        }
        // Goes by the machine in the file's header, not by its name. A file that is no program is
        // only a warning, as it may do no harm; a program for another machine is an error. A plan
        // for 32-bit Windows has no placements on such lines, so the loop finds nothing there.
        if (FactsOf(o.kind).setup == SetupDoes::kCopiesOn64BitWindows) {
            for (const Placement& p : o.placed) {
                const PackageEntry* entry = package_.Find(p.source);
                std::optional<PeImage> image = entry ? package_.Image(*entry) : std::nullopt;
                if (!image) {
                    findings_.Script(o.line->number, Severity::Warning,
                                     Quoted(p.source) +
                                         " is no program: \"File Copy x64: \" lines copy 64-bit "
                                         "programs and libraries on 64-bit Windows only.");
                } else if (!Is64BitMachine(image->machine)) {
                    findings_.Script(o.line->number, Severity::Error,
                                     Quoted(p.source) + " is a program for " +
                                         MachineName(image->machine) +
                                         " on a line that copies it on 64-bit Windows only, "
                                         "where it cannot serve 64-bit programs. Put the 64-bit "
                                         "build into the package.");
                }
            }
        }
    }

    void CheckLibraries(const InstallationPlan& plan) {
        for (const LineOutcome& o : plan.lines) {
            if (o.action != ScriptAction::ProbeCopy) continue;
            // What setup asks the system for is the text left of ">", as written on the line, so
            // it is taken from there and not from the files placed.
            std::string_view probe = SplitCopyPayload(LinePayload(o.line->text, o.kind)).source;
            // With "sub\a.dll" the system would be asked for that whole text, not for "a.dll". A
            // wildcard is no library name either. In both cases the test that should spare the
            // copy cannot succeed.
            if (LastSeparator(probe, Lead()) != std::string_view::npos ||
                HasWildcard(probe, Lead())) {
                findings_.Script(o.line->number, Severity::Warning,
                                 "setup asks the system folder for a library named " +
                                     Shown(probe) +
                                     ", which it never holds, so the file is copied everywhere. "
                                     "Name the library alone, with \">\" for its place.");
            }
            for (const Placement& p : o.placed) {
                const PackageEntry* entry = package_.Find(p.source);
                std::optional<PeImage> image = entry ? package_.Image(*entry) : std::nullopt;
                // A program that is not a library is refused too: an image must be there and be
                // marked as a library.
                if (!image || !image->library) {
                    findings_.Script(o.line->number, Severity::Error,
                                     Quoted(p.source) +
                                         " is not a library: \"File Copy ind: \" copies a "
                                         "library only when Windows cannot load one of its name. "
                                         "Use \"File Copy: \" for other files.");
                }
            }
        }
    }

    // Two lines that place one target: the later one wins. A 64-bit build that
    // replaces the file of a plain line on 64-bit Windows is meant that way.
    void CheckTargets(const InstallationPlan& plan) {
        std::map<std::string, const LineOutcome*> first;
        for (const LineOutcome& o : plan.lines) {
            for (const Placement& p : o.placed) {
                const std::string key = NameKey(p.target, Lead());
                auto [found, added] = first.emplace(key, &o);
                // A pattern that places one target twice is no clash between lines.
                if (added || found->second->line == o.line) continue;
                const LineOutcome& earlier = *found->second;
                // The exception holds in one order only. A plain line followed by an x64 line
                // leaves the 64-bit build in place on 64-bit Windows and the plain one on 32-bit.
                // In the other order the plain file would overwrite the 64-bit one, so that is
                // told of.
                if (FactsOf(earlier.kind).setup == SetupDoes::kCopies &&
                    FactsOf(o.kind).setup == SetupDoes::kCopiesOn64BitWindows)
                    continue;
                findings_.Script(o.line->number, Severity::Warning,
                                 Quoted(p.target) + " is placed by line " +
                                     std::to_string(earlier.line->number) +
                                     " too; this later line replaces it. Keep one line for "
                                     "each file of the installation.");
            }
            // A separate loop, because this holds for a single line too, with no second line
            // placing the same target.
            for (const Placement& p : o.placed) {
                if (EqualsIgnoreCase(p.target, kUninstallLogName)) {
                    findings_.Script(o.line->number, Severity::Warning,
                                     "setup replaces QshUnInst.log in the installation folder "
                                     "with the uninstall log after the script: this copy is "
                                     "lost.");
                }
            }
        }
    }

    // Setup's own rule first: a script that installs no product or no
    // uninstaller on a Windows is refused there before anything is changed.
    ScriptEssentials CheckEssentials(const std::vector<ScriptLine>& lines) {
        // Starts as true and is narrowed by each scan, so a member stays true only if no scan made
        // here missed it.
        ScriptEssentials everywhere{true, true};
        for (const bool windows64 : {true, false}) {
            EssentialsScan scan(windows64, Lead());
            for (const ScriptLine& line : lines) scan.Take(line.text);
            everywhere.product = everywhere.product && scan.Found().product;
            everywhere.uninstaller = everywhere.uninstaller && scan.Found().uninstaller;
            const std::string on = windows64 ? "" : " on 32-bit Windows";
            const std::string refused = ": setup refuses the package" + on +
                                        " as damaged and installs nothing (exit status " +
                                        std::to_string(kExitDamagedPackage) + "), since users ";
            // Without the name of a system the text speaks for both, which is right for the 64-bit
            // pass: if anything is missing there, the 32-bit pass is not made.
            if (!scan.Found().product) {
                findings_.Script(kWholeScript, Severity::Error,
                                 "no line installs Qshot6.exe" + on + refused +
                                     "could not start the product. Begin the script with "
                                     "\"File Copy: Qshot6.exe\".");
            }
            if (!scan.Found().uninstaller) {
                findings_.Script(kWholeScript, Severity::Error,
                                 "no line installs the uninstaller QshUnInst.exe" + on + refused +
                                     "could not remove the installation. Add \"File Copy: "
                                     "setup.exe > QshUnInst.exe\".");
            }
            // One finding for both systems when neither has the line.
            if (!scan.Found().Whole()) break;
        }
        return everywhere;
    }

    void CheckRequiredFiles(const InstallationPlan& plan64, const InstallationPlan& plan32,
                            const ScriptEssentials& lines) {
        // Asks whether both plans place the target, from the given source or, when that is empty,
        // from any. One plan without it settles the answer.
        auto placedEverywhere = [&](std::string_view target, std::string_view source) {
            for (const InstallationPlan* plan : {&plan64, &plan32}) {
                bool placed = false;
                for (const LineOutcome& o : plan->lines) {
                    for (const Placement& p : o.placed) {
                        // Only plain copy lines count. The x64 kind does nothing on 32-bit
                        // Windows, and the "ind" kind copies only when the system lacks the
                        // library, so neither puts the file on every system.
                        if (FactsOf(o.kind).setup == SetupDoes::kCopies &&
                            EqualsIgnoreCase(p.target, target) &&
                            (source.empty() || EqualsIgnoreCase(p.source, source))) {
                            placed = true;
                        }
                    }
                }
                if (!placed) return false;
            }
            return true;
        };
        // Reached when the line exists but its copy does not happen. "File Copy: setup.exe >
        // QshUnInst.exe" at the top of the script is such a case: CheckEssentials finds the line,
        // yet the installation folder is not there when it runs.
        if (lines.uninstaller && !placedEverywhere(kUninstallerName, kSetupExeName)) {
            findings_.Script(kWholeScript, Severity::Error,
                             "no line installs the uninstaller on a fresh installation: the "
                             "Add/Remove Programs entry and "
                             "the \"Uninstall Quillshot 6\" shortcut start QshUnInst.exe in the "
                             "installation folder, which nothing puts there, so users cannot "
                             "uninstall. Add \"File Copy: setup.exe > QshUnInst.exe\".");
        }
        // The uninstaller's own shortcut is told of above. Without the product's
        // executable, App Paths points at nothing too.
        for (const GroupShortcut& shortcut : kGroupShortcuts) {
            const bool product = std::string_view(shortcut.target) == kProductExeName;
            // Three reasons to stay silent: the uninstaller has its own finding above, a product
            // line that is missing altogether was told of by CheckEssentials, and a target that
            // both plans place is in order.
            if (std::string_view(shortcut.target) == kUninstallerName ||
                (product && !lines.product) || placedEverywhere(shortcut.target, ""))
                continue;
            findings_.Script(kWholeScript, product ? Severity::Error : Severity::Warning,
                             std::string("no \"File Copy: \" line installs ") + shortcut.target +
                                 ": the shortcut \"" + shortcut.name + "\"" +
                                 (product ? " (and App Paths)" : "") +
                                 " that setup makes points at it in the installation folder, "
                                 "and will be broken.");
        }
    }

    // Files that no line installs. A file that a line names, or would match,
    // and that a finding about that line already accounts for, is not told of
    // again.
    void CheckUnused(const InstallationPlan& plan64, const InstallationPlan& plan32,
                     const std::vector<ScriptLine>& lines) {
        // These three serve from the package folder itself: setup.exe is started there, the script
        // is read there and the agreement is shown from there. None of them needs a line that
        // installs it.
        std::set<std::string> used = {NameKey(kSetupExeName, Lead()),
                                      NameKey(kUninstallLogName, Lead()),
                                      NameKey(kAgreementFile, Lead())};
        // Both plans count, since a file for one kind of Windows is placed in one plan only.
        for (const InstallationPlan* plan : {&plan64, &plan32}) {
            for (const LineOutcome& o : plan->lines) {
                for (const Placement& p : o.placed) used.insert(NameKey(p.source, Lead()));
            }
        }
        // What the lines ask for, as written and whether or not anything was placed. A file whose
        // line failed has its finding at that line already, and a second one at the file would
        // only repeat it.
        std::vector<std::string> named;
        for (const ScriptLine& line : lines) {
            const LineKind kind = ClassifyLine(line.text);
            std::string_view payload;
            if (FactsOf(kind).payload == LinePayloadForm::kCopyNames) {
                payload = SplitCopyPayload(LinePayload(line.text, kind)).source;
            } else if (kind == LineKind::None && MisspelledPrefix(line.text)) {
                // ClassifyLine knows no kind here, so the name is taken from behind the colon by
                // hand. In "Fiel Copy: a.dll" this gives " a.dll", and the blank goes below.
                payload = std::string_view(line.text).substr(line.text.find(':') + 1);
                payload = SplitCopyPayload(payload).source;
            } else {
                continue;
            }
            // Removes notes and leading blanks, which setup would take as part of the name. Here
            // the aim is to find the file that was meant: "a.dll | new" still accounts for a.dll,
            // and the fault itself is told of at its line.
            payload = payload.substr(0, payload.find(" | "));
            while (!payload.empty() && IsLineSpace(payload.front())) payload.remove_prefix(1);
            named.emplace_back(payload);
        }
        auto isNamed = [&](const std::string& file) {
            const std::string folder = NameKey(package_.FolderOf(file), Lead());
            for (const std::string& name : named) {
                // The folders must be the same and only the last part may be a pattern:
                // "bin\*.dll" accounts for "bin\a.dll" but not for "bin\x\a.dll".
                if (NameKey(package_.FolderOf(name), Lead()) == folder &&
                    MatchesFileName(package_.LastOf(name), package_.LastOf(file), Lead())) {
                    return true;
                }
            }
            return false;
        };
        for (const PackageEntry& entry : package_.package().entries) {
            // Folders are passed over; only files are told of as unused. The search through the
            // named patterns comes last, since it is the longest of the three tests.
            if (entry.folder || used.count(NameKey(entry.name, Lead())) != 0 || isNamed(entry.name))
                continue;
            findings_.Add(entry.name, 1, Severity::Warning,
                          "no line of the script installs this file: it is carried in the "
                          "package and never reaches the installation.");
        }
    }

    void CheckRemoval(const InstallationPlan& plan) {
        for (const std::string& folder : plan.leftFolders) {
            int line = 1;
            for (const RemovalStep& step : plan.removal) {
                if (step.kind == RemovalStep::Kind::RemoveFolder && step.folderStays &&
                    NameKey(step.name, Lead()) == NameKey(folder, Lead())) {
                    line = step.line->number;
                }
            }
            findings_.Script(line, Severity::Warning,
                             "the uninstaller removes " + Quoted(folder) +
                                 " at this line, while a folder inside it still stands, so it "
                                 "stays after the removal (and the installation folder with "
                                 "it). Name it once more in a \"Make Dir: \" line after its "
                                 "sub-folders.");
        }
        for (const std::string& file : plan.leftFiles) {
            int line = 1;
            for (const LineOutcome& o : plan.lines) {
                for (const Placement& p : o.placed) {
                    if (NameKey(p.target, Lead()) == NameKey(file, Lead())) line = o.line->number;
                }
            }
            findings_.Script(line, Severity::Warning,
                             Quoted(file) +
                                 " stays after the removal: no line of the uninstall log names "
                                 "it as the uninstaller reads it.");
        }
    }

    const PackageIndex& package_;
    const EarlierPackage* earlier_;
    Findings findings_;
};

}  // namespace

// The Checker lives only for this call, which is enough: the findings are returned by value and
// hold their own texts. A null `earlier` means that no upgrade is checked.
std::vector<Finding> CheckPackage(const PackageIndex& package, const EarlierPackage* earlier) {
    return Checker(package, earlier).Run();
}

// One error for each entry, in the order given, neither sorted nor freed of repeats. The code page
// only enters the text for names that cannot be written in it; the lead bytes serve to judge where
// a divided name would lead.
std::vector<Finding> LeftOutFindings(const std::vector<LeftOutEntry>& entries, int codePage,
                                     const LeadBytes& leadBytes) {
    std::vector<Finding> findings;
    for (const LeftOutEntry& entry : entries) {
        std::string text;
        switch (entry.why) {
            case LeftOutEntry::Why::Link:
                text =
                    "a link: qspack follows no link inside a package, so what it points to is "
                    "not put into the package and never reaches the installation (a link in "
                    "the publisher's tree would otherwise carry any file of this machine into "
                    "every download). Put the file or folder itself in its place.";
                break;
            case LeftOutEntry::Why::NoName:
                text = "code page " + std::to_string(codePage) +
                       " has no character for part of this name, so on a Windows of that code "
                       "page setup finds no name to copy it by, and no line installs it. Rename "
                       "it (or name the users' code page with --code-page).";
                break;
            // The two endings tell apart where Windows would put the file: a name "a\b" would lie
            // in a folder "a" that the file never was in, while "..\b" would leave the package
            // folder altogether.
            case LeftOutEntry::Why::Divided:
                text =
                    "the name holds \"\\\", which Windows reads as a separator between "
                    "folders: there it would be the path " +
                    Quoted(entry.name) +
                    (StaysInsideFolder(entry.name, leadBytes)
                         ? ", through folders that are not this file's,"
                         : ", which climbs out of the package folder,") +
                    " so it is left out of the package (setup and the single file's stub "
                    "refuse such a name). Rename it.";
                break;
        }
        findings.push_back({entry.name, 1, Severity::Error, std::move(text)});
    }
    return findings;
}

// False for an empty list and for warnings alone.
bool HasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Error; });
}

// Gives lines such as "QshUnInst.log:12: error: ...". The file name goes through Quoted for its
// escapes and then loses the quotes, so a control character in a name cannot break the line. The
// finding's text is used as it stands; the checks escape names when they build it.
std::string FormatFinding(const Finding& finding) {
    std::string file = Quoted(finding.file);
    return file.substr(1, file.size() - 2) + ":" + std::to_string(finding.line) + ": " +
           (finding.severity == Severity::Error ? "error" : "warning") + ": " + finding.text;
}

// Keeps the report in printable ASCII, whatever bytes a name holds: each byte outside 32 to 126
// becomes "\x" and two hex digits, so a byte E9 is shown as "\xE9". Quotes and backslashes pass
// unchanged, so the result is for reading and cannot be turned back for certain.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        // Where char is signed, a byte such as E9 would be negative and print with more than two
        // digits. As an unsigned value it fits the four characters that the buffer has to hold
        // besides its ending NUL.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte >= 127) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace qs
