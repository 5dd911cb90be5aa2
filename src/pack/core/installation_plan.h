// What a fresh installation from a package does, line by line, and what the
// uninstaller later removes: the install script run against the package's
// files with setup's own rules (its line reader, its line kinds, its decision
// for each line, its placement rules) over an installation folder that does not
// exist yet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "install/core/script_steps.h"
#include "log/core/log_lines.h"
#include "pack/core/package.h"

namespace qs {

// The folder a fresh installation goes to on 64-bit Windows: the longest
// default, so the one against which path lengths are judged.
constexpr char kDefaultInstallFolder[] = "C:\\Program Files (x86)\\Quillshot 6";

// The system the installation is planned for. "File Copy x64: " lines run only
// on 64-bit Windows; "File Copy ind: " libraries are taken to be missing from
// the system, so that their lines copy.
struct TargetSystem {
    bool windows64 = true;
};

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
};

struct Placement {
    std::string source;  // the package's file, as the package names it
    std::string target;  // relative to the installation folder
};

// One line that setup acts on.
struct LineOutcome {
    const ScriptLine* line = nullptr;
    LineKind kind = LineKind::None;
    ScriptAction action = ScriptAction::Skip;
    bool madeInstallFolder = false;  // this line made the installation folder
    std::string madeFolder;          // "Make Dir: " that made its folder
    std::vector<Placement> placed;
    LineFailure failure = LineFailure::None;
    std::string failedName;  // the name or folder that the failure is about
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

struct InstallationPlan {
    TargetSystem system;
    std::vector<LineOutcome> lines;     // the lines that setup acts on, in order
    bool logMadeInstallFolder = false;  // no line made it: setup's copy of the log does
    // What the installation holds at the end, relative to its folder, in the
    // order made; the uninstall log is placed last, by setup itself.
    std::vector<std::string> folders;
    std::vector<Placement> files;
    std::vector<RemovalStep> removal;
    std::vector<std::string> leftFiles;    // still there when the uninstaller is done
    std::vector<std::string> leftFolders;  // the same, folders
};

InstallationPlan PlanInstallation(const PackageIndex& package,
                                  const std::vector<ScriptLine>& script, TargetSystem system);

}  // namespace qs
