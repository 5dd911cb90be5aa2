#include "pack/core/plan_report.h"

#include <cstdio>

#include "base/core/product_files.h"
#include "pack/core/package_check.h"

namespace qs {
namespace {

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
    }
    return "none";
}

// A name as the text report shows it: control characters and bytes of 128 and
// above as \xNN.
std::string Shown(const std::string& name) {
    std::string quoted = Quoted(name);
    return quoted.substr(1, quoted.size() - 2);
}

std::string Json(const std::string& text) {
    std::string json = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 32 || byte == 127) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            json += escape;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string Condition(const LineOutcome& o) {
    if (o.kind == LineKind::FileCopyX64) return "64-bit Windows only";
    if (o.kind == LineKind::FileCopyInd) return "unless Windows provides the library";
    return {};
}

// The installation's steps, each as (line, action, name, detail).
struct Step {
    int line;  // 0: setup's own
    std::string action;
    std::string name;
    std::string source;
    std::string condition;
    std::string reason;
};

std::vector<Step> InstallSteps(const InstallationPlan& plan) {
    std::vector<Step> steps;
    for (const LineOutcome& o : plan.lines) {
        const int line = o.line->number;
        if (o.madeInstallFolder) steps.push_back({line, "makeFolder", "", "", "", ""});
        if (!o.madeFolder.empty()) steps.push_back({line, "makeFolder", o.madeFolder, "", "", ""});
        for (const Placement& p : o.placed)
            steps.push_back({line, "place", p.target, p.source, Condition(o), ""});
        if (o.failure != LineFailure::None)
            steps.push_back({line, "fail", o.failedName, "", "", FailureName(o.failure)});
    }
    if (plan.logMadeInstallFolder) steps.push_back({0, "makeFolder", "", "", "", ""});
    steps.push_back({0, "place", kUninstallLogName, kUninstallLogName, "", ""});
    return steps;
}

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

}  // namespace

std::string PlanText(const InstallationPlan& plan) {
    std::string text =
        "A fresh installation on " + SystemName(plan) + " into " + kDefaultInstallFolder + ":\n";
    for (const Step& step : InstallSteps(plan)) {
        text += "  " + Column(Where(step.line), 9);
        if (step.action == "makeFolder") {
            text += step.name.empty() ? "make the installation folder" : "make " + Shown(step.name);
        } else if (step.action == "place") {
            text += "place " + Shown(step.name);
            if (step.line == 0) {
                text +=
                    ", the uninstall log (then setup adds its shortcuts, registers the product)";
            } else if (step.source != step.name) {
                text += " from " + Shown(step.source);
            }
            if (!step.condition.empty()) text += " (" + step.condition + ")";
        } else {
            text += "nothing more: " + step.reason + " " + Shown(step.name) +
                    " (qspack check tells why)";
        }
        text += "\n";
    }
    text += "The installation holds " + std::to_string(plan.files.size()) + " file(s) in " +
            std::to_string(plan.folders.size()) + " sub-folder(s).\n";

    text += "Removal (the uninstaller, in its order):\n";
    for (const RemovalStep& step : plan.removal) {
        const std::string where = step.line ? Where(step.line->number) : "uninstaller";
        if (step.kind == RemovalStep::Kind::RemoveFolder ||
            step.kind == RemovalStep::Kind::RemoveInstallFolder) {
            const std::string folder = step.kind == RemovalStep::Kind::RemoveInstallFolder
                                           ? std::string("the installation folder")
                                           : Shown(step.name);
            text += "  " + Column(where, 11) + "remove " + folder +
                    (step.folderStays ? " (not empty: it stays)" : "") + "\n";
            continue;
        }
        if (step.removed.empty()) continue;
        for (const std::string& file : step.removed)
            text += "  " + Column(where, 11) + "delete " + Shown(file) + "\n";
    }
    if (plan.leftFiles.empty() && plan.leftFolders.empty()) {
        text += "Nothing of the installation is left.\n";
    } else {
        text += "Left after the removal:";
        for (const std::string& folder : plan.leftFolders) text += " " + Shown(folder) + "\\";
        for (const std::string& file : plan.leftFiles) text += " " + Shown(file);
        text += "\n";
    }
    return text;
}

std::string PlanJson(const InstallationPlan& plan) {
    std::string json = "{\n  \"system\": " + Json(SystemName(plan)) +
                       ",\n  \"installFolder\": " + Json(kDefaultInstallFolder) +
                       ",\n  \"install\": [";
    const char* separator = "\n    ";
    for (const Step& step : InstallSteps(plan)) {
        json += separator;
        separator = ",\n    ";
        json += "{\"line\": " + std::to_string(step.line) + ", \"action\": " + Json(step.action) +
                ", \"path\": " + Json(step.name);
        if (step.action == "place") json += ", \"source\": " + Json(step.source);
        if (!step.condition.empty()) json += ", \"when\": " + Json(step.condition);
        if (!step.reason.empty()) json += ", \"reason\": " + Json(step.reason);
        json += "}";
    }
    json += "\n  ],\n  \"folders\": [";
    separator = "";
    for (const std::string& folder : plan.folders) {
        json += separator + Json(folder);
        separator = ", ";
    }
    json += "],\n  \"files\": [";
    separator = "\n    ";
    for (const Placement& file : plan.files) {
        json += separator;
        separator = ",\n    ";
        json += "{\"path\": " + Json(file.target) + ", \"source\": " + Json(file.source) + "}";
    }
    json += "\n  ],\n  \"removal\": [";
    separator = "\n    ";
    for (const RemovalStep& step : plan.removal) {
        json += separator;
        separator = ",\n    ";
        json += "{\"line\": " + std::to_string(step.line ? step.line->number : 0) +
                ", \"action\": " + Json(RemovalAction(step.kind)) +
                ", \"path\": " + Json(step.name) + ", \"removed\": [";
        const char* inner = "";
        for (const std::string& removed : step.removed) {
            json += inner + Json(removed);
            inner = ", ";
        }
        json += "]";
        if (step.kind == RemovalStep::Kind::RemoveFolder ||
            step.kind == RemovalStep::Kind::RemoveInstallFolder) {
            json += std::string(", \"stays\": ") + (step.folderStays ? "true" : "false");
        }
        json += "}";
    }
    json += "\n  ],\n  \"left\": {\"files\": [";
    separator = "";
    for (const std::string& file : plan.leftFiles) {
        json += separator + Json(file);
        separator = ", ";
    }
    json += "], \"folders\": [";
    separator = "";
    for (const std::string& folder : plan.leftFolders) {
        json += separator + Json(folder);
        separator = ", ";
    }
    json += "]}\n}\n";
    return json;
}

}  // namespace qs
