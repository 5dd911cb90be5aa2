// What a fresh installation from a package does, line by line, and what the
// uninstaller later removes: the install script run against the package's
// files with setup's own rules (its line reader, its line kinds, its decision
// for each line, its placement rules) over an installation folder that does not
// exist yet.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/core/script_steps.h"
#include "log/core/log_lines.h"
#include "pack/core/package.h"

namespace qs {

// The system the installation is planned for. "File Copy x64: " lines run only
// on 64-bit Windows; "File Copy ind: " libraries are taken to be missing from
// the system, so that their lines copy.
struct TargetSystem {
    bool windows64 = true;
};

// The folder a fresh installation goes to: Program Files of the 32-bit view on
// 64-bit Windows, Program Files on 32-bit Windows. Path lengths are judged
// against it.
std::string_view DefaultInstallFolder(TargetSystem system);

// Why a line placed nothing, or stopped short.
enum class LineFailure {
    None,
    NameOutside,         // a name is absolute, names a drive or stream, or climbs out
    SourceMissing,       // no file of that name in the package
    SourceIsFolder,      // the name is a folder of the package
    NothingMatches,      // a pattern that matches nothing
    OnlyFoldersMatch,    // a pattern that matches folders only
    WildcardInFolder,    // a wildcard before the last "\" of a name
    WildcardWithTarget,  // a pattern on a line with ">": taken as a file's name
    NoInstallFolder,     // no earlier line has made the installation folder
    NoTargetFolder,      // the target's sub-folder has not been made
    TargetIsFolder,      // a folder stands where the file goes
    NoParentFolder,      // "Make Dir: ": the folder above it has not been made
    PathTooLong,         // a path longer than setup's path buffers
    RefusedCharacter,    // a name holds a character that no Windows name can hold
};

struct Placement {
    std::string source;  // the package's file, as the package names it
    std::string target;  // relative to the installation folder
    // A line's placement: a file of the name is there when the line runs (the
    // earlier installation's, or one that an earlier line placed), which
    // setup replaces.
    bool replaces = false;
};

// Where setup writes the uninstall log ahead of what it places.
enum class LogAhead {
    kFirst,   // the installation folder is there: before anything else
    kOnLine,  // right after the line whose copy made the installation folder
    kLast,    // no line made it: after the script, making the folder
};

// One line that setup acts on.
struct LineOutcome {
    const ScriptLine* line = nullptr;
    LineKind kind = LineKind::None;
    ScriptAction action = ScriptAction::Skip;
    bool madeInstallFolder = false;  // this line made the installation folder
    bool logWrittenAhead = false;    // and setup wrote the uninstall log right after
    std::string madeFolder;          // "Make Dir: " that made its folder
    std::vector<Placement> placed;
    LineFailure failure = LineFailure::None;
    std::string failedName;  // the name or folder that the failure is about
    // "Make Dir: " that a fresh installation cannot carry out (no installation
    // folder yet) for a folder that no line puts anything in: a folder of an
    // earlier version's layout, made again only on an upgrade so that the
    // uninstaller finds it and removes it.
    bool upgradeOnly = false;
    // Files of the package that the pattern returns only on volumes that give
    // files short names (8.3): not placed here.
    std::vector<std::string> shortNameOnly;
};

// One step of the removal, in the uninstaller's order.
struct RemovalStep {
    enum class Kind {
        DeleteUninstaller,
        DeleteFiles,
        RemoveFolder,
        DeleteLog,
        RemoveInstallFolder
    };
    Kind kind;
    const ScriptLine* line = nullptr;  // the log line it comes from
    std::string name;                  // a name or pattern, relative to the installation folder
    std::vector<std::string> removed;  // what it removes of the installation
    bool folderStays = false;          // RemoveFolder and RemoveInstallFolder: not empty then
};

// What an earlier installation holds, relative to its folder, when the
// upgrade begins.
struct EarlierInstallation {
    std::vector<std::string> folders;
    std::vector<std::string> files;  // the uninstaller and the uninstall log among them
};

// Before an upgrade's script runs, setup deletes what the new script's
// "File Del: " lines name, then removes the folders of its "Make Dir: " lines
// that are empty, each in line order.
struct CleanUpStep {
    const ScriptLine* line = nullptr;
    std::string name;  // relative to the installation folder
    bool folder = false;
};

struct InstallationPlan {
    TargetSystem system;
    bool upgrade = false;              // over an earlier installation, not a fresh one
    std::vector<CleanUpStep> cleanUp;  // an upgrade: what goes before the script runs
    std::vector<LineOutcome> lines;    // the lines that setup acts on, in order
    // Setup writes the uninstall log before it places anything, so that a
    // removal after an installation stopped at any point removes what it
    // placed: in a folder that is there, first (before the clean-up of an
    // upgrade); in one that a line's copy makes, right after that line has
    // made it; when no line makes it, at the end, and the log makes it. Once
    // the script has run, setup writes it again, the script with its own
    // lines, over the one written ahead.
    LogAhead logAhead = LogAhead::kLast;
    bool logMadeInstallFolder = false;  // no line made it: the log, written at the end, does
    bool logAheadReplaces = false;      // the log written ahead replaces a file of its name
    // What this installation places, relative to its folder, in the order
    // placed; the uninstall log among them, by setup itself.
    std::vector<std::string> folders;
    std::vector<Placement> files;
    // An upgrade: the earlier installation's files that this one places anew,
    // and what it leaves of it as it was (files not placed again nor deleted,
    // folders that no line makes).
    std::vector<std::string> replaced;
    std::vector<std::string> keptFiles;
    std::vector<std::string> keptFolders;
    std::vector<std::string> emptyFolders;  // folders the installation leaves empty
    std::vector<RemovalStep> removal;
    std::vector<std::string> leftFiles;    // still there when the uninstaller is done
    std::vector<std::string> leftFolders;  // the same, folders
};

// A fresh installation from the package, or with `earlier` an upgrade over it.
InstallationPlan PlanInstallation(const PackageIndex& package,
                                  const std::vector<ScriptLine>& script, TargetSystem system,
                                  const EarlierInstallation* earlier = nullptr);

// What the plan's installation holds when it is done (before any removal).
EarlierInstallation InstalledBy(const InstallationPlan& plan);

// What a fresh installation from the package holds on the system, as its own
// script makes it.
EarlierInstallation InstallationOf(const PackageIndex& package, TargetSystem system);

}  // namespace qs
