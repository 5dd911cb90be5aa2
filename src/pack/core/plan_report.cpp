/*
 * Turns an InstallationPlan into a report, as text for people or as JSON for programs. Both forms
 * take the installation part from InstallSteps, which flattens clean-up, script lines and the
 * uninstall log into one ordered list, so they agree on its steps and order. The removal part has
 * no such list: PlanText and PlanJson each walk plan.removal, and a change there has to be made in
 * both. Names from the plan go through Shown for the text and through Json for the JSON. The plan
 * is only read.
 */
#include "pack/core/plan_report.h"

#include <cstdio>

#include "base/core/product_files.h"
#include "pack/core/package_check.h"

namespace qs {
namespace {

// These strings are the "reason" values of the JSON report, so changing one changes what its
// readers must match.
const char* FailureName(LineFailure failure) {
    switch (failure) {
        case LineFailure::None:
            return "none";
        case LineFailure::NameOutside:
            return "nameOutside";
        case LineFailure::SourceMissing:
            return "sourceMissing";
        case LineFailure::SourceIsFolder:
            return "sourceIsFolder";
        case LineFailure::NothingMatches:
            return "nothingMatches";
        case LineFailure::OnlyFoldersMatch:
            return "onlyFoldersMatch";
        case LineFailure::WildcardInFolder:
            return "wildcardInFolder";
        case LineFailure::WildcardWithTarget:
            return "wildcardWithTarget";
        case LineFailure::NoInstallFolder:
            return "noInstallFolder";
        case LineFailure::NoTargetFolder:
            return "noTargetFolder";
        case LineFailure::TargetIsFolder:
            return "targetIsFolder";
        case LineFailure::NoParentFolder:
            return "noParentFolder";
        case LineFailure::PathTooLong:
            return "pathTooLong";
        case LineFailure::RefusedCharacter:
            return "refusedCharacter";
    }
    // Reached only by a value outside the enumerators above. As the switch has no default label, a
    // compiler that warns about unhandled enumerators can point out a new one.
    return "none";
}

// The same in words, for people.
const char* FailureWords(LineFailure failure) {
    switch (failure) {
        // PlanText asks for words only in its branch for "fail" steps, and InstallSteps makes
        // those only for a failure other than None.
        case LineFailure::None:
            return "";
        case LineFailure::NameOutside:
            return "the name reaches outside its folder";
        case LineFailure::SourceMissing:
            return "the package has no such file";
        case LineFailure::SourceIsFolder:
            return "it is a folder of the package, not a file";
        case LineFailure::NothingMatches:
            return "the pattern matches no file";
        case LineFailure::OnlyFoldersMatch:
            return "the pattern matches only folders";
        case LineFailure::WildcardInFolder:
            return "a wildcard stands before its last \"\\\"";
        case LineFailure::WildcardWithTarget:
            return "a pattern on a line with \">\"";
        case LineFailure::NoInstallFolder:
            return "the installation folder is not made yet";
        case LineFailure::NoTargetFolder:
            return "its folder is not made yet";
        case LineFailure::TargetIsFolder:
            return "a folder stands in its place";
        case LineFailure::NoParentFolder:
            return "the folder above it is not made yet";
        case LineFailure::PathTooLong:
            return "its path is too long for setup";
        case LineFailure::RefusedCharacter:
            return "Windows refuses a character of its name";
    }
    return "";
}

// A name as the text report shows it: control characters and bytes of 128 and
// above as \xNN.
std::string Shown(const std::string& name) {
    // Quoted puts the name in double quotes, and the next line drops the first and last character
    // again. An empty name comes back as two quotes, and substr(1, 0) makes it empty; a result
    // shorter than two characters would make size() - 2 wrap around.
    std::string quoted = Quoted(name);
    return quoted.substr(1, quoted.size() - 2);
}

std::string Json(const std::string& text) {
    std::string json = "\"";
    for (char c : text) {
        // Plain char may be signed: without the cast a byte such as 0xE9 would be negative, pass
        // the test for less than 32 and be escaped as a control character.
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 32 || byte == 127) {
            // Room for the backslash, the "u", four digits and the terminating zero: 7 bytes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            json += escape;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

// Empty when the line's kind sets no condition; both reports then leave the condition out.
std::string Condition(const LineOutcome& o) {
    switch (FactsOf(o.kind).setup) {
        case SetupDoes::kCopiesOn64BitWindows:
            return "64-bit Windows only";
        case SetupDoes::kCopiesUnlessProvided:
            return "unless Windows provides the library";
        case SetupDoes::kNothing:
        case SetupDoes::kCopies:
        case SetupDoes::kMakesFolder:
            break;
    }
    return {};
}

// The installation's steps, each as (line, action, name, detail).
struct Step {
    int line;  // 0: setup's own
    // Written to the JSON as it stands and compared by PlanText to choose its wording. An action
    // that PlanText does not know falls to its last branch and reads as a failure.
    std::string action;
    // Empty in a "makeFolder" step for the installation folder itself.
    std::string name;
    // Filled for "place" and "replace" only, the two actions for which the JSON writes it.
    std::string source;
    std::string condition;
    LineFailure failure = LineFailure::None;
    bool logAhead = false;  // the uninstall log, written before anything is placed
};

// The order is the report's order: clean-up first, then the script's lines, then the final
// uninstall log. The log written ahead goes in before the clean-up, within a line's steps or after
// all lines, as the plan says.
std::vector<Step> InstallSteps(const InstallationPlan& plan) {
    std::vector<Step> steps;
    auto place = [](bool replaces) { return replaces ? "replace" : "place"; };
    const Step logAhead{0,
                        place(plan.logAheadReplaces),
                        kUninstallLogName,
                        kUninstallLogName,
                        "",
                        LineFailure::None,
                        true};
    if (plan.logAhead == LogAhead::kFirst) steps.push_back(logAhead);
    for (const CleanUpStep& c : plan.cleanUp)
        steps.push_back({c.line->number, c.folder ? "removeFolder" : "delete", c.name, "", ""});
    for (const LineOutcome& o : plan.lines) {
        const int line = o.line->number;
        // Within a line the installation folder comes before the log, and the line's own folder
        // before the files placed. A line that places two files and then fails gives two
        // placements followed by a "fail" step.
        if (o.madeInstallFolder) steps.push_back({line, "makeFolder", "", "", ""});
        if (o.logWrittenAhead) steps.push_back(logAhead);
        if (!o.madeFolder.empty()) steps.push_back({line, "makeFolder", o.madeFolder, "", ""});
        for (const Placement& p : o.placed)
            steps.push_back({line, place(p.replaces), p.target, p.source, Condition(o)});
        // Takes precedence over a failure: a line with both gives one "upgradeOnly" step and no
        // reason.
        if (o.upgradeOnly) {
            steps.push_back({line, "upgradeOnly", o.failedName, "", ""});
        } else if (o.failure != LineFailure::None) {
            steps.push_back({line, "fail", o.failedName, "", "", o.failure});
        }
    }
    if (plan.logAhead == LogAhead::kLast) {
        if (plan.logMadeInstallFolder) steps.push_back({0, "makeFolder", "", "", ""});
        steps.push_back(logAhead);
    }
    // Added whatever the plan says. Its logAhead stays false, which is how PlanText tells it from
    // the log written ahead.
    steps.push_back({0, "replace", kUninstallLogName, kUninstallLogName, ""});
    return steps;
}

// Folds the kinds into the two action names that the installation steps use too. Only the JSON
// needs this; PlanText tests the kinds themselves.
const char* RemovalAction(RemovalStep::Kind kind) {
    switch (kind) {
        case RemovalStep::Kind::DeleteUninstaller:
        case RemovalStep::Kind::DeleteFiles:
        case RemovalStep::Kind::DeleteLog:
            return "delete";
        case RemovalStep::Kind::RemoveFolder:
        case RemovalStep::Kind::RemoveInstallFolder:
            return "removeFolder";
    }
    return "delete";
}

std::string SystemName(const InstallationPlan& plan) {
    return plan.system.windows64 ? "64-bit Windows" : "32-bit Windows";
}

std::string Column(std::string text, size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text + " ";
}

std::string Where(int line) {
    return line == 0 ? "setup" : "line " + std::to_string(line);
}

// Each name brings its own leading space, so the headings before it end at the colon. The trailing
// "\" tells folders from files.
std::string Listed(const std::vector<std::string>& folders, const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& folder : folders) text += " " + Shown(folder) + "\\";
    for (const std::string& file : files) text += " " + Shown(file);
    return text;
}

std::string JsonList(const std::vector<std::string>& names) {
    std::string json = "[";
    const char* separator = "";
    for (const std::string& name : names) {
        json += separator + Json(name);
        separator = ", ";
    }
    return json + "]";
}

}  // namespace

std::string PlanText(const InstallationPlan& plan) {
    const std::string folder(DefaultInstallFolder(plan.system));
    std::string text =
        plan.upgrade
            ? "An upgrade on " + SystemName(plan) + " of the installation in " + folder + ":\n"
            : "A fresh installation on " + SystemName(plan) + " into " + folder + ":\n";
    for (const Step& step : InstallSteps(plan)) {
        text += "  " + Column(Where(step.line), 9);
        if (step.action == "makeFolder") {
            text += step.name.empty() ? "make the installation folder" : "make " + Shown(step.name);
        } else if (step.action == "place" || step.action == "replace") {
            text += step.action + " " + Shown(step.name);
            if (step.line == 0 && step.logAhead) {
                text += ", the uninstall log, written before anything is placed";
            } else if (step.line == 0) {
                text +=
                    ", the uninstall log with setup's shortcuts (then setup registers the product)";
            } else if (step.source != step.name) {
                text += " from " + Shown(step.source);
            }
            if (!step.condition.empty()) text += " (" + step.condition + ")";
        } else if (step.action == "delete" || step.action == "removeFolder") {
            text += (step.action == "delete" ? "delete " : "remove ") + Shown(step.name) +
                    ", before the script runs";
        } else if (step.action == "upgradeOnly") {
            text += "pass over " + Shown(step.name) +
                    ": it is made on an upgrade only, for the uninstaller to remove";
        } else {
            text += "nothing more for " + Shown(step.name) + ": " + FailureWords(step.failure) +
                    " (qspack check tells why)";
        }
        text += "\n";
    }
    // Files kept from an earlier installation count too: 3 placed and 2 kept give "5 file(s)".
    text += "The installation holds " + std::to_string(plan.files.size() + plan.keptFiles.size()) +
            " file(s) in " + std::to_string(plan.folders.size() + plan.keptFolders.size()) +
            " sub-folder(s).\n";
    if (plan.upgrade) {
        text += plan.keptFiles.empty() && plan.keptFolders.empty()
                    ? "Nothing of the earlier installation is left as it was.\n"
                    : "Left of the earlier installation as it was:" +
                          Listed(plan.keptFolders, plan.keptFiles) + "\n";
    }
    if (!plan.emptyFolders.empty())
        text += "Empty after the installation:" + Listed(plan.emptyFolders, {}) + "\n";

    text += "Removal (the uninstaller, in its order):\n";
    for (const RemovalStep& step : plan.removal) {
        // The line is a pointer and may be null, for a step that belongs to no script line.
        const std::string where = step.line ? Where(step.line->number) : "uninstaller";
        // Must come before the general folder case below, which names the step's own folder. That
        // one is left for a RemoveFolder step that removed nothing and for the installation
        // folder.
        if (step.kind == RemovalStep::Kind::RemoveFolder && !step.removed.empty()) {
            // A folder, and the parents that its removal leaves empty.
            for (const std::string& removed : step.removed)
                text += "  " + Column(where, 11) + "remove " + Shown(removed) + "\n";
            continue;
        }
        if (step.kind == RemovalStep::Kind::RemoveFolder ||
            step.kind == RemovalStep::Kind::RemoveInstallFolder) {
            const std::string removed = step.kind == RemovalStep::Kind::RemoveInstallFolder
                                            ? std::string("the installation folder")
                                            : Shown(step.name);
            text += "  " + Column(where, 11) + "remove " + removed +
                    (step.folderStays ? " (not empty: it stays)" : "") + "\n";
            continue;
        }
        // A deletion that removed no file prints nothing here, while the JSON still lists the step
        // with an empty "removed".
        for (const std::string& file : step.removed)
            text += "  " + Column(where, 11) + "delete " + Shown(file) + "\n";
    }
    if (plan.leftFiles.empty() && plan.leftFolders.empty()) {
        text += "Nothing of the installation is left.\n";
    } else {
        text += "Left after the removal:" + Listed(plan.leftFolders, plan.leftFiles) + "\n";
    }
    return text;
}

// Built by hand, with "source", "when", "reason" and "stays" present only in the steps they apply
// to.
std::string PlanJson(const InstallationPlan& plan) {
    std::string json =
        "{\n  \"system\": " + Json(SystemName(plan)) +
        ",\n  \"installFolder\": " + Json(std::string(DefaultInstallFolder(plan.system))) +
        ",\n  \"upgrade\": " + (plan.upgrade ? "true" : "false") + ",\n  \"install\": [";
    // The first element gets only a line break and later ones a comma before it, so no comma
    // trails. It has to be set back before each further array.
    const char* separator = "\n    ";
    for (const Step& step : InstallSteps(plan)) {
        json += separator;
        separator = ",\n    ";
        json += "{\"line\": " + std::to_string(step.line) + ", \"action\": " + Json(step.action) +
                ", \"path\": " + Json(step.name);
        if (step.action == "place" || step.action == "replace")
            json += ", \"source\": " + Json(step.source);
        if (!step.condition.empty()) json += ", \"when\": " + Json(step.condition);
        if (step.failure != LineFailure::None)
            json += ", \"reason\": " + Json(FailureName(step.failure));
        json += "}";
    }
    json += "\n  ],\n  \"folders\": " + JsonList(plan.folders) + ",\n  \"files\": [";
    separator = "\n    ";
    for (const Placement& file : plan.files) {
        json += separator;
        separator = ",\n    ";
        json += "{\"path\": " + Json(file.target) + ", \"source\": " + Json(file.source) + "}";
    }
    json += "\n  ],\n  \"kept\": {\"files\": " + JsonList(plan.keptFiles) +
            ", \"folders\": " + JsonList(plan.keptFolders) +
            "},\n  \"empty\": " + JsonList(plan.emptyFolders) + ",\n  \"removal\": [";
    separator = "\n    ";
    for (const RemovalStep& step : plan.removal) {
        json += separator;
        separator = ",\n    ";
        // 0 stands for a step without a script line, where the text report says "uninstaller".
        json += "{\"line\": " + std::to_string(step.line ? step.line->number : 0) +
                ", \"action\": " + Json(RemovalAction(step.kind)) +
                ", \"path\": " + Json(step.name) + ", \"removed\": " + JsonList(step.removed);
        if (step.kind == RemovalStep::Kind::RemoveFolder ||
            step.kind == RemovalStep::Kind::RemoveInstallFolder) {
            // The std::string is needed: two character pointers cannot be added.
            json += std::string(", \"stays\": ") + (step.folderStays ? "true" : "false");
        }
        json += "}";
    }
    json += "\n  ],\n  \"left\": {\"files\": " + JsonList(plan.leftFiles) +
            ", \"folders\": " + JsonList(plan.leftFolders) + "}\n}\n";
    return json;
}

}  // namespace qs
