#include "pack/core/installation_plan.h"

#include <map>
#include <set>

#include "base/core/paths.h"
#include "base/core/product_files.h"
#include "base/core/text.h"
#include "base/core/file_names.h"
#include "uninstall/core/removal_paths.h"

namespace qs {
namespace {

// Names of the installation, read in the installing system's code page.
class Names {
  public:
    Names(const LeadBytes& leadBytes, std::string_view installFolder)
        : lead(leadBytes), installFolder_(installFolder) {}

    // What stands before the last separator, or nothing.
    std::string Parent(std::string_view name) const {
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

    // Whether the name lies in the folder or below it (both canonical).
    bool IsInside(std::string_view name, std::string_view folder) const {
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
        for (const ScriptLine& line : script) {
            const LineKind kind = ClassifyLine(line.text);
            if (!FactsOf(kind).deletedBeforeUpgrade) continue;
            std::optional<std::string_view> name = SafeRemovalName(line.text, kind, names_.lead);
            if (!name) continue;
            for (std::string& file : DeleteMatching(*name))
                plan_.cleanUp.push_back({&line, std::move(file), false});
        }
        for (const ScriptLine& line : script) {
            if (FactsOf(ClassifyLine(line.text)).removal != RemovalRound::kSubfolders) continue;
            std::optional<std::string> folder = RemoveIfEmpty(line);
            if (folder) plan_.cleanUp.push_back({&line, std::move(*folder), true});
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

    // Setup copies the script into the installation as its uninstall log, which
    // makes the installation folder if no line has.
    void PlaceLog() {
        if (!tree_.exists) {
            tree_.exists = true;
            plan_.logMadeInstallFolder = true;
        }
        if (!tree_.HasFolder(names_.Key(kUninstallLogName)))
            Record({kUninstallLogName, kUninstallLogName});
    }

    // What the installation leaves as it was of the earlier one, and what it
    // leaves empty.
    void TakeStock() {
        for (const std::string& file : tree_.All(false)) {
            if (placed_.count(names_.Key(file)) == 0) plan_.keptFiles.push_back(file);
        }
        for (const std::string& folder : tree_.All(true)) {
            const std::string key = names_.Key(folder);
            if (made_.count(key) == 0) plan_.keptFolders.push_back(folder);
            if (tree_.FilesIn(key, true).empty()) plan_.emptyFolders.push_back(folder);
        }
    }

    void PlanRemoval(const std::vector<ScriptLine>& script) {
        // The uninstaller's copy deletes the installed uninstaller first.
        RemovalStep uninstaller{RemovalStep::Kind::DeleteUninstaller};
        uninstaller.name = kUninstallerName;
        uninstaller.removed = DeleteMatching(uninstaller.name);
        plan_.removal.push_back(std::move(uninstaller));

        // Every file line first, then the "Make Dir: " folders in their order.
        for (const ScriptLine& line : script) {
            LineKind kind = ClassifyLine(line.text);
            if (FactsOf(kind).removal != RemovalRound::kFiles) continue;
            std::optional<std::string_view> name = SafeRemovalName(line.text, kind, names_.lead);
            if (!name) continue;
            RemovalStep step{RemovalStep::Kind::DeleteFiles, &line, std::string(*name)};
            step.removed = DeleteMatching(step.name);
            plan_.removal.push_back(std::move(step));
        }
        for (const ScriptLine& line : script) {
            if (FactsOf(ClassifyLine(line.text)).removal != RemovalRound::kSubfolders) continue;
            std::string_view payload = LinePayload(line.text, LineKind::MakeDir);
            if (!StaysInsideFolder(payload, names_.lead)) continue;
            RemovalStep step{RemovalStep::Kind::RemoveFolder, &line, names_.Canonical(payload)};
            const std::string key = names_.Key(step.name);
            if (!key.empty() && tree_.HasFolder(key)) {
                if (RemoveIfEmpty(line)) {
                    step.removed.push_back(step.name);
                } else {
                    step.folderStays = true;
                }
            }
            plan_.removal.push_back(std::move(step));
        }

        RemovalStep log{RemovalStep::Kind::DeleteLog};
        log.name = kUninstallLogName;
        log.removed = DeleteMatching(log.name);
        plan_.removal.push_back(std::move(log));

        RemovalStep folder{RemovalStep::Kind::RemoveInstallFolder};
        folder.folderStays = !tree_.IsEmpty("");
        plan_.removal.push_back(std::move(folder));
        plan_.leftFiles = tree_.All(false);
        plan_.leftFolders = tree_.All(true);
    }

  private:
    void Fail(LineOutcome& outcome, LineFailure failure, std::string name) {
        outcome.failure = failure;
        outcome.failedName = std::move(name);
    }

    // A file that this installation places: new, or in place of the earlier
    // installation's, or once more after an earlier line of its own.
    void Record(const Placement& placement) {
        const std::string key = names_.Key(placement.target);
        if (!placed_.insert(key).second) {
            for (Placement& placed : plan_.files) {
                if (names_.Key(placed.target) == key) placed.source = placement.source;
            }
            return;
        }
        if (tree_.HasFile(key)) {
            if (earlier_.count(key) != 0) plan_.replaced.push_back(placement.target);
        } else {
            tree_.AddFile(placement.target);
        }
        plan_.files.push_back(placement);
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
        outcome.placed.push_back({source.name, target});
        Record({source.name, target});
        return true;
    }

    // The folder of a "Make Dir: " line, removed when it is there and empty, as
    // the uninstaller and setup's clean-up before an upgrade remove it.
    std::optional<std::string> RemoveIfEmpty(const ScriptLine& line) {
        std::string_view payload = LinePayload(line.text, LineKind::MakeDir);
        if (!StaysInsideFolder(payload, names_.lead)) return std::nullopt;
        std::string folder = names_.Canonical(payload);
        const std::string key = names_.Key(folder);
        if (key.empty() || !tree_.HasFolder(key) || !tree_.IsEmpty(key)) return std::nullopt;
        tree_.Remove(key);
        return folder;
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
        for (const std::string& file : tree_.FilesIn(folderKey)) {
            if (!MatchesFileName(namePart, names_.Last(file), names_.lead)) continue;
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
};

// A "Make Dir: " line that a fresh installation cannot carry out is wanted for
// an upgrade only when no line puts anything in its folder.
void MarkUpgradeOnlyFolders(InstallationPlan& plan, const Names& names) {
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

EarlierInstallation InstalledBy(const InstallationPlan& plan) {
    EarlierInstallation installed{plan.folders, {}};
    for (const std::string& folder : plan.keptFolders) installed.folders.push_back(folder);
    for (const Placement& file : plan.files) installed.files.push_back(file.target);
    for (const std::string& file : plan.keptFiles) installed.files.push_back(file);
    return installed;
}

EarlierInstallation InstallationOf(const PackageIndex& package, TargetSystem system) {
    const std::vector<ScriptLine> script = ReadScriptLines(ReadScript(package));
    return InstalledBy(PlanInstallation(package, script, system));
}

}  // namespace qs
