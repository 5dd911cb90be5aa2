#include "pack/core/installation_plan.h"

#include <map>
#include <set>

#include "base/core/paths.h"
#include "base/core/product_files.h"
#include "base/core/text.h"
#include "base/core/file_names.h"
#include "uninstall/core/removal_order.h"
#include "uninstall/core/removal_paths.h"

namespace qs {
namespace {

// Names of the installation, read in the installing system's code page.
class Names {
  public:
    // Nothing is copied: the lead bytes and the folder's text must outlive the object.
    Names(const LeadBytes& leadBytes, std::string_view installFolder)
        : lead(leadBytes), installFolder_(installFolder) {}

    // What stands before the last separator, or nothing.
    std::string Parent(std::string_view name) const {
        // In a double-byte code page the second byte of a character can have the value of a
        // backslash; the lead bytes tell it from a separator. Keys keep their separators, so this
        // works on a key as well as on a name.
        size_t last = LastSeparator(name, lead);
        return last == std::string_view::npos ? std::string() : std::string(name.substr(0, last));
    }
    std::string_view Last(std::string_view name) const {
        size_t last = LastSeparator(name, lead);
        return last == std::string_view::npos ? name : name.substr(last + 1);
    }
    std::string Key(std::string_view name) const { return NameKey(name, lead); }
    std::string Canonical(std::string_view name) const { return CanonicalName(name, lead); }

    // A path that setup builds below the default installation folder fits its
    // buffers.
    bool FitsBelowInstallFolder(std::string_view relative) const {
        return FitsPathBuffer(JoinPath(installFolder_, relative, lead), lead);
    }

    // The name below the installation folder of an absolute path that lies in
    // it ("" for the folder itself), as a log's "Shell Link: " and "Made Dir: "
    // lines give them; nothing for a path elsewhere.
    std::optional<std::string> BelowInstallFolder(std::string_view path) const {
        const std::string canonical = Canonical(path);
        const std::string key = Key(path), folderKey = Key(installFolder_);
        if (key == folderKey) return std::string();
        if (key.size() <= folderKey.size() || key.compare(0, folderKey.size(), folderKey) != 0 ||
            key[folderKey.size()] != '\\')
            return std::nullopt;
        return canonical.substr(folderKey.size() + 1);
    }

    // Whether the name lies in the folder or below it (both canonical).
    bool IsInside(std::string_view name, std::string_view folder) const {
        // The backslash after the prefix keeps "docs2\a" out of "docs"; the size test leaves out
        // the folder itself and keeps the index in range.
        const std::string key = Key(name), folderKey = Key(folder);
        return key.size() > folderKey.size() && key.compare(0, folderKey.size(), folderKey) == 0 &&
               key[folderKey.size()] == '\\';
    }

    const LeadBytes& lead;

  private:
    std::string_view installFolder_;
};

// The installation folder as the plan goes: what exists in it, by NameKey.
class InstalledTree {
  public:
    explicit InstalledTree(const Names& names) : names_(names) {}

    bool exists = false;  // the installation folder itself

    bool HasFolder(const std::string& key) const {
        // The empty key is the installation folder, which has no entry of its own.
        if (key.empty()) return exists;
        auto found = entries_.find(key);
        return found != entries_.end() && found->second.folder;
    }
    bool HasFile(const std::string& key) const {
        auto found = entries_.find(key);
        return found != entries_.end() && !found->second.folder;
    }

    void AddFolder(const std::string& name) { Add(name, true); }
    void AddFile(const std::string& name) { Add(name, false); }
    // Takes out one entry and nothing below it, so a folder must be empty first, or its children
    // stay behind without a parent. RemoveIfEmpty checks this before it calls.
    void Remove(const std::string& key) {
        entries_.erase(key);
        children_[names_.Parent(key)].erase(key);
    }

    // The names of a folder's files (by the folder's key), and with `below`
    // those of its sub-folders, all the way down.
    std::vector<std::string> FilesIn(const std::string& folderKey, bool below = false) const {
        std::vector<std::string> names;
        auto found = children_.find(folderKey);
        if (found == children_.end()) return names;
        for (const std::string& key : found->second) {
            // at() relies on Add and Remove changing both maps together: a key in a child set
            // without an entry would throw.
            const Node& node = entries_.at(key);
            if (!node.folder) {
                names.push_back(node.name);
            } else if (below) {
                for (std::string& name : FilesIn(key, true)) names.push_back(std::move(name));
            }
        }
        return names;
    }
    bool IsEmpty(const std::string& folderKey) const {
        auto found = children_.find(folderKey);
        return found == children_.end() || found->second.empty();
    }

    std::vector<std::string> All(bool folders) const {
        std::vector<std::string> names;
        for (const auto& [key, node] : entries_) {
            if (node.folder == folders) names.push_back(node.name);
        }
        return names;
    }

  private:
    struct Node {
        std::string name;
        bool folder;
    };

    // An existing entry is left as it is, so the first spelling and kind win. A top-level name has
    // the parent key "", under which children_ keeps what lies directly in the installation
    // folder.
    void Add(const std::string& name, bool folder) {
        const std::string key = names_.Key(name);
        entries_.emplace(key, Node{name, folder});
        children_[names_.Parent(key)].insert(key);
    }

    const Names& names_;
    std::map<std::string, Node> entries_;
    std::map<std::string, std::set<std::string>> children_;
};

class Planner {
  public:
    Planner(const PackageIndex& package, InstallationPlan& plan)
        : package_(package),
          plan_(plan),
          names_(package.leadBytes(), DefaultInstallFolder(plan.system)),
          tree_(names_) {}

    // The upgrade begins with the earlier installation in place, and setup
    // clears away what the new script's "File Del: " and "Make Dir: " lines
    // name before it runs the script.
    void TakeOver(const EarlierInstallation& earlier, const std::vector<ScriptLine>& script) {
        plan_.upgrade = true;
        tree_.exists = true;
        for (const std::string& folder : earlier.folders) {
            tree_.AddFolder(folder);
            earlier_.insert(names_.Key(folder));
        }
        for (const std::string& file : earlier.files) {
            tree_.AddFile(file);
            earlier_.insert(names_.Key(file));
        }
        // The new script's file pass, for the lines that the clean-up deletes.
        std::vector<RemovalStep> steps;
        ReplayPass(RemovalStage::kFiles, script, FileLines::kDeletedBeforeUpgrade, steps);
        for (const RemovalStep& step : steps) {
            for (const std::string& removed : step.removed) {
                plan_.cleanUp.push_back(
                    {step.line, removed, step.kind == RemovalStep::Kind::RemoveFolder});
            }
        }
    }

    void MakeFolder(LineOutcome& outcome, std::string_view name) {
        const std::string folder = names_.Canonical(name);
        if (folder.empty()) return;  // the installation folder itself
        const std::string key = names_.Key(folder);
        if (!tree_.exists) return Fail(outcome, LineFailure::NoInstallFolder, folder);
        if (!tree_.HasFolder(names_.Parent(key)))
            return Fail(outcome, LineFailure::NoParentFolder, names_.Parent(folder));
        if (!names_.FitsBelowInstallFolder(folder))
            return Fail(outcome, LineFailure::PathTooLong, folder);
        if (RefusedCharacter(folder, names_.lead))
            return Fail(outcome, LineFailure::RefusedCharacter, folder);
        if (tree_.HasFile(key)) return;  // passed over
        if (!tree_.HasFolder(key)) {
            tree_.AddFolder(folder);
            outcome.madeFolder = folder;
        }
        // A folder that an upgrade finds is the new installation's as well.
        if (made_.insert(key).second) plan_.folders.push_back(folder);
    }

    // A line with ">": one file under its target name.
    void PlaceOne(LineOutcome& outcome, std::string_view source, std::string_view target) {
        if (HasWildcard(source, names_.lead))
            return Fail(outcome, LineFailure::WildcardWithTarget, std::string(source));
        const PackageEntry* entry = package_.Find(source);
        if (entry == nullptr) return Fail(outcome, LineFailure::SourceMissing, std::string(source));
        if (entry->folder) return Fail(outcome, LineFailure::SourceIsFolder, entry->name);
        // Unlike CopyMatching, this does not make the installation folder; Place fails the line if
        // it is not there yet.
        Place(outcome, *entry, names_.Canonical(target));
    }

    // A line without ">": a name or pattern, found by a file search.
    void CopyMatching(LineOutcome& outcome, std::string_view pattern) {
        size_t last = LastSeparator(pattern, names_.lead);
        std::string_view folderPart =
            last == std::string_view::npos ? std::string_view{} : pattern.substr(0, last);
        std::string_view namePart =
            last == std::string_view::npos ? pattern : pattern.substr(last + 1);
        const bool wildcard = HasWildcard(namePart, names_.lead);
        if (folderPart.find_first_of("*?") != std::string_view::npos)
            return Fail(outcome, LineFailure::WildcardInFolder, std::string(pattern));

        std::vector<const PackageEntry*> matches;
        bool dots = false;  // a search in a folder returns "." and ".." too
        if (const auto* children = package_.Children(folderPart)) {
            dots = MatchesFileName(namePart, ".", names_.lead) ||
                   MatchesFileName(namePart, "..", names_.lead);
            for (const PackageEntry* child : *children) {
                std::string_view name = names_.Last(child->name);
                if (MatchesFileName(namePart, name, names_.lead)) {
                    matches.push_back(child);
                } else if (!child->folder && MatchesOnlyByShortName(namePart, name, names_.lead)) {
                    outcome.shortNameOnly.push_back(child->name);
                }
            }
        }
        if (matches.empty() && !dots) {
            return Fail(outcome,
                        wildcard ? LineFailure::NothingMatches : LineFailure::SourceMissing,
                        std::string(pattern));
        }
        // The search found something: the installation folder is made now, with
        // the folders above it, whatever is placed.
        if (!tree_.exists) {
            tree_.exists = true;
            outcome.madeInstallFolder = true;
            WriteLogAhead(LogAhead::kOnLine, &outcome);
        }
        const std::string targetFolder = names_.Canonical(folderPart);
        bool files = false;
        for (const PackageEntry* entry : matches) {
            if (entry->folder) continue;  // never copied, and no failure
            files = true;
            std::string target = JoinPath(targetFolder, names_.Last(entry->name), names_.lead);
            if (targetFolder.empty()) target = std::string(names_.Last(entry->name));
            if (!Place(outcome, *entry, target)) break;  // the rest of the matches wait
        }
        if (!files && outcome.failure == LineFailure::None) {
            Fail(outcome, wildcard ? LineFailure::OnlyFoldersMatch : LineFailure::SourceIsFolder,
                 matches.empty() ? std::string(pattern) : matches.front()->name);
        }
    }

    // Setup writes the uninstall log before it places anything (see
    // InstallationPlan::logAhead), once.
    void WriteLogAhead(LogAhead when, LineOutcome* line = nullptr) {
        if (logWritten_) return;
        logWritten_ = true;
        plan_.logAhead = when;
        if (line != nullptr) line->logWrittenAhead = true;
        if (!tree_.HasFolder(names_.Key(kUninstallLogName)))
            plan_.logAheadReplaces = Record({kUninstallLogName, kUninstallLogName});
    }

    // Setup writes the log ahead in a folder that is there before the script
    // runs.
    void WriteLogAheadIntoFolderThere() {
        if (tree_.exists) WriteLogAhead(LogAhead::kFirst);
    }

    // Once the script has run, the log is written again, the script and
    // setup's own lines, over the one written ahead; a script that made no
    // installation folder has placed nothing, and the log, written ahead only
    // now, makes it.
    void PlaceLog() {
        if (!logWritten_) {
            if (!tree_.exists) {
                tree_.exists = true;
                plan_.logMadeInstallFolder = true;
            }
            WriteLogAhead(LogAhead::kLast);
        }
        if (!tree_.HasFolder(names_.Key(kUninstallLogName)))
            (void)Record({kUninstallLogName, kUninstallLogName});
    }

    // What the installation leaves as it was of the earlier one, and what it
    // leaves empty.
    void TakeStock() {
        // This must follow PlaceLog, or an earlier log would count as kept, and precede
        // PlanRemoval, which empties the tree.
        for (const std::string& file : tree_.All(false)) {
            if (placed_.count(names_.Key(file)) == 0) plan_.keptFiles.push_back(file);
        }
        for (const std::string& folder : tree_.All(true)) {
            const std::string key = names_.Key(folder);
            if (made_.count(key) == 0) plan_.keptFolders.push_back(folder);
            // Sub-folders do not count as content: with "a\b" and no file in either, both "a" and
            // "a\b" are listed.
            if (tree_.FilesIn(key, true).empty()) plan_.emptyFolders.push_back(folder);
        }
    }

    // The removal, step by step in the uninstaller's order, over what the
    // installation holds: the uninstaller's copy runs it, with the uninstaller
    // spared until the end.
    void PlanRemoval(const std::vector<ScriptLine>& script) {
        spareUninstaller_ = true;
        for (const RemovalOrderStep& step : kRemovalOrder) {
            switch (step.stage) {
                case RemovalStage::kLinksAndFolders:
                case RemovalStage::kFiles:
                    if (const std::vector<ScriptLine>* log = LogLines(step.log, script))
                        ReplayPass(step.stage, *log, FileLines::kAll, plan_.removal);
                    break;
                case RemovalStage::kUninstallLog: {
                    RemovalStep log{RemovalStep::Kind::DeleteLog};
                    log.name = step.log;
                    log.removed = DeleteMatching(log.name);
                    plan_.removal.push_back(std::move(log));
                    break;
                }
                case RemovalStage::kUninstaller: {
                    spareUninstaller_ = false;
                    RemovalStep uninstaller{RemovalStep::Kind::DeleteUninstaller};
                    uninstaller.name = kUninstallerName;
                    uninstaller.removed = DeleteMatching(uninstaller.name);
                    plan_.removal.push_back(std::move(uninstaller));
                    RemovalStep folder{RemovalStep::Kind::RemoveInstallFolder};
                    folder.folderStays = !tree_.IsEmpty("");
                    plan_.removal.push_back(std::move(folder));
                    break;
                }
                // A folder that holds the running uninstaller goes after it.
                case RemovalStage::kInstallationFolder:
                // Nothing of these lies in the installation folder.
                case RemovalStage::kProductRegistry:
                case RemovalStage::kStagingFolder:
                case RemovalStage::kRestartWork:
                case RemovalStage::kShortcutSweep:
                case RemovalStage::kAddRemoveProgramsEntry:
                    break;
            }
        }
        plan_.leftFiles = tree_.All(false);
        plan_.leftFolders = tree_.All(true);
    }

  private:
    void Fail(LineOutcome& outcome, LineFailure failure, std::string name) {
        outcome.failure = failure;
        outcome.failedName = std::move(name);
    }

    // A file that this installation places: new, or in place of the earlier
    // installation's, or once more after an earlier line of its own. Whether a
    // file of its name was there, which setup replaces.
    bool Record(const Placement& placement) {
        const std::string key = names_.Key(placement.target);
        const bool there = tree_.HasFile(key);
        if (!placed_.insert(key).second) {
            for (Placement& placed : plan_.files) {
                if (names_.Key(placed.target) == key) placed.source = placement.source;
            }
            return there;
        }
        if (there) {
            if (earlier_.count(key) != 0) plan_.replaced.push_back(placement.target);
        } else {
            tree_.AddFile(placement.target);
        }
        plan_.files.push_back(placement);
        return there;
    }

    bool Place(LineOutcome& outcome, const PackageEntry& source, const std::string& target) {
        const std::string key = names_.Key(target);
        if (!tree_.exists) {
            Fail(outcome, LineFailure::NoInstallFolder, target);
            return false;
        }
        if (target.empty() || tree_.HasFolder(key)) {
            Fail(outcome, LineFailure::TargetIsFolder, target);
            return false;
        }
        if (!tree_.HasFolder(names_.Parent(key))) {
            Fail(outcome, LineFailure::NoTargetFolder, names_.Parent(target));
            return false;
        }
        if (!names_.FitsBelowInstallFolder(target)) {
            Fail(outcome, LineFailure::PathTooLong, target);
            return false;
        }
        if (RefusedCharacter(target, names_.lead)) {
            Fail(outcome, LineFailure::RefusedCharacter, target);
            return false;
        }
        const bool replaces = Record({source.name, target});
        outcome.placed.push_back({source.name, target, replaces});
        return true;
    }

    // What one stage's pass over a log does to the installation, round by
    // round as the uninstaller's pass does it (and, for the clean-up before an
    // upgrade, setup's): the shortcuts and folders that its "Shell Link: " and
    // "Made Dir: " lines name in the installation folder, the files of its
    // file lines, its "Make Dir: " folders.
    void ReplayPass(RemovalStage stage, const std::vector<ScriptLine>& log, FileLines lines,
                    std::vector<RemovalStep>& steps) {
        for (const RemovalRound round : RoundsOf(stage)) {
            for (const ScriptLine& line : log) {
                const LineKind kind = ClassifyLine(line.text);
                if (!ActsInRound(kind, round, lines)) continue;
                const std::string_view payload = LinePayload(line.text, kind);
                switch (round) {
                    case RemovalRound::kShortcuts: {
                        std::optional<std::string> name = names_.BelowInstallFolder(payload);
                        if (!IsShortcutPath(payload) || !name || name->empty()) break;
                        RemovalStep step{RemovalStep::Kind::DeleteFiles, &line, *name};
                        if (tree_.HasFile(names_.Key(*name))) {
                            tree_.Remove(names_.Key(*name));
                            step.removed.push_back(*name);
                        }
                        steps.push_back(std::move(step));
                        break;
                    }
                    case RemovalRound::kProgramGroups: {
                        // The installation folder itself holds the log and the
                        // uninstaller still.
                        std::optional<std::string> name = names_.BelowInstallFolder(payload);
                        if (!name || name->empty()) break;
                        RemovalStep step{RemovalStep::Kind::RemoveFolder, &line, *name};
                        // Then each parent in turn while it is empty.
                        for (std::string folder = *name; !folder.empty();
                             folder = names_.Parent(folder)) {
                            const std::string key = names_.Key(folder);
                            if (!tree_.HasFolder(key) || !tree_.IsEmpty(key)) {
                                step.folderStays = tree_.HasFolder(key) && folder == *name;
                                break;
                            }
                            tree_.Remove(key);
                            step.removed.push_back(folder);
                        }
                        steps.push_back(std::move(step));
                        break;
                    }
                    case RemovalRound::kFiles: {
                        std::optional<std::string_view> name =
                            SafeRemovalName(line.text, kind, names_.lead);
                        if (!name) break;
                        RemovalStep step{RemovalStep::Kind::DeleteFiles, &line, std::string(*name)};
                        step.removed = DeleteMatching(step.name);
                        steps.push_back(std::move(step));
                        break;
                    }
                    case RemovalRound::kSubfolders: {
                        if (!StaysInsideFolder(payload, names_.lead)) break;
                        RemovalStep step{RemovalStep::Kind::RemoveFolder, &line,
                                         names_.Canonical(payload)};
                        const std::string key = names_.Key(step.name);
                        if (!key.empty() && tree_.HasFolder(key)) {
                            if (tree_.IsEmpty(key)) {
                                tree_.Remove(key);
                                step.removed.push_back(step.name);
                            } else {
                                step.folderStays = true;
                            }
                        }
                        steps.push_back(std::move(step));
                        break;
                    }
                    case RemovalRound::kNone:
                        break;
                }
            }
        }
    }

    // The lines of a log that the installation holds when the removal reads
    // it: the script, which setup copied as the uninstall log (what it appends
    // lies outside the installation folder). None when the log is not there
    // then. A fresh installation holds no install.log of an earlier version:
    // one that a line places is the product's own file, which the uninstaller
    // reads as such a log and the plan does not.
    const std::vector<ScriptLine>* LogLines(std::string_view log,
                                            const std::vector<ScriptLine>& script) const {
        const std::string key = names_.Key(log);
        return tree_.HasFile(key) && key == names_.Key(kUninstallLogName) ? &script : nullptr;
    }

    // The uninstaller's search for a name or pattern in the installation: the
    // files it matches go, folders stay. What it deleted.
    std::vector<std::string> DeleteMatching(std::string_view pattern) {
        std::vector<std::string> deleted;
        size_t last = LastSeparator(pattern, names_.lead);
        std::string folderPart(last == std::string::npos ? "" : pattern.substr(0, last));
        std::string namePart(last == std::string::npos ? pattern : pattern.substr(last + 1));
        if (folderPart.find_first_of("*?") != std::string::npos) return deleted;
        const std::string folderKey = names_.Key(folderPart);
        if (!tree_.HasFolder(folderKey)) return deleted;
        if (NamesOneEntry(pattern, names_.lead))
            namePart = std::string(names_.Last(names_.Canonical(pattern)));
        const std::string uninstaller = names_.Key(kUninstallerName);
        for (const std::string& file : tree_.FilesIn(folderKey)) {
            if (!MatchesFileName(namePart, names_.Last(file), names_.lead)) continue;
            // The removal's passes spare the running uninstaller.
            if (spareUninstaller_ && names_.Key(file) == uninstaller) continue;
            tree_.Remove(names_.Key(file));
            deleted.push_back(file);
        }
        return deleted;
    }

    const PackageIndex& package_;
    InstallationPlan& plan_;
    Names names_;
    InstalledTree tree_;
    std::set<std::string> earlier_;  // keys of the earlier installation's entries
    std::set<std::string> placed_;   // keys of the files this installation places
    std::set<std::string> made_;     // keys of the folders of this installation
    bool logWritten_ = false;        // the uninstall log has been written ahead
    bool spareUninstaller_ = false;  // the removal runs, from the installed uninstaller
};

// A "Make Dir: " line that a fresh installation cannot carry out is wanted for
// an upgrade only when no line puts anything in its folder.
void MarkUpgradeOnlyFolders(InstallationPlan& plan, const Names& names) {
    // Runs on the finished outcomes, since the line that needs a folder may come after it. If
    // "docs" could not be made, a file placed as "docs\a.txt", or a line that failed for want of
    // "docs" or "docs\img", marks it as used; without such a line it gets upgradeOnly.
    for (LineOutcome& folder : plan.lines) {
        if (folder.action != ScriptAction::MakeDir ||
            folder.failure != LineFailure::NoInstallFolder)
            continue;
        bool used = false;
        for (const LineOutcome& o : plan.lines) {
            if (o.action == ScriptAction::MakeDir) continue;
            for (const Placement& p : o.placed) used |= names.IsInside(p.target, folder.failedName);
            used |= o.failure == LineFailure::NoTargetFolder &&
                    (names.Key(o.failedName) == names.Key(folder.failedName) ||
                     names.IsInside(o.failedName, folder.failedName));
        }
        folder.upgradeOnly = !used;
    }
}

}  // namespace

// Names keeps a view of the result, which stays valid because both paths are string literals.
std::string_view DefaultInstallFolder(TargetSystem system) {
    return system.windows64 ? "C:\\Program Files (x86)\\Quillshot 6"
                            : "C:\\Program Files\\Quillshot 6";
}

InstallationPlan PlanInstallation(const PackageIndex& package,
                                  const std::vector<ScriptLine>& script, TargetSystem system,
                                  const EarlierInstallation* earlier) {
    InstallationPlan plan;
    plan.system = system;
    Planner planner(package, plan);
    if (earlier) planner.TakeOver(*earlier, script);
    planner.WriteLogAheadIntoFolderThere();
    for (const ScriptLine& line : script) {
        ScriptStep step = PlanScriptLine(line.text, system.windows64, package.leadBytes());
        if (step.action == ScriptAction::Skip) continue;
        LineOutcome outcome{&line, ClassifyLine(line.text), step.action};
        switch (step.action) {
            case ScriptAction::Outside: {
                std::string_view outside = step.source;
                if (StaysInsideFolder(outside, package.leadBytes()) && step.target)
                    outside = *step.target;
                outcome.failure = LineFailure::NameOutside;
                outcome.failedName = std::string(outside);
                break;
            }
            case ScriptAction::MakeDir:
                planner.MakeFolder(outcome, step.source);
                break;
            case ScriptAction::Copy:
            case ScriptAction::ProbeCopy:
                if (step.target) {
                    planner.PlaceOne(outcome, step.source, *step.target);
                } else {
                    planner.CopyMatching(outcome, step.source);
                }
                break;
            case ScriptAction::Skip:
                break;
        }
        plan.lines.push_back(std::move(outcome));
    }
    planner.PlaceLog();
    planner.TakeStock();
    MarkUpgradeOnlyFolders(plan, Names(package.leadBytes(), DefaultInstallFolder(system)));
    planner.PlanRemoval(script);
    return plan;
}

// Gives the state after installing and before removal, ready to be passed back as the earlier
// installation of another plan. The kept lists hold only what this installation did not make or
// place, so they repeat nothing from the other two.
EarlierInstallation InstalledBy(const InstallationPlan& plan) {
    EarlierInstallation installed{plan.folders, {}};
    for (const std::string& folder : plan.keptFolders) installed.folders.push_back(folder);
    for (const Placement& file : plan.files) installed.files.push_back(file.target);
    for (const std::string& file : plan.keptFiles) installed.files.push_back(file);
    return installed;
}

// Plans without an earlier installation, from the package's own script. The script is local and
// the plan points into it, so only the names are returned, not the plan.
EarlierInstallation InstallationOf(const PackageIndex& package, TargetSystem system) {
    const std::vector<ScriptLine> script = ReadScriptLines(ReadScript(package));
    return InstalledBy(PlanInstallation(package, script, system));
}

}  // namespace qs
