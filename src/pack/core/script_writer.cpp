/*
 * Turns a list of product entries into the text of an install script, and works out from two
 * packages which extra lines an upgrade needs. Writing takes two passes: entries are first sorted
 * into a map of folders, then that map is walked from the top folder down, with names and lines
 * that cannot be used collected as refusals. The upgrade lines come from planning both packages
 * for 64-bit and for 32-bit Windows and comparing what they place. They are handed to a second
 * writing of the script, after one without them. Names are compared by key and split at separators
 * with the lead bytes of the code page.
 */
#include "pack/core/script_writer.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/core/product_files.h"
#include "log/core/line_encoding.h"
#include "base/core/text.h"
#include "uninstall/core/removal_paths.h"
#include "log/core/log_lines.h"
#include "pack/core/installation_plan.h"
#include "base/core/file_names.h"
#include "wizard/core/wizard_rules.h"

namespace qs {
namespace {

// The folders of the installation, each with the lines that place its files.
struct Folder {
    // Spelled as in the entry that first named the folder; stays empty for the top folder.
    std::string name;
    std::vector<std::string> plainFiles;  // relative to the product folder and the installation
    std::vector<std::pair<std::string, std::string>> x64Files;  // source, target
    // Keys into the writer's map, so whole paths rather than last segments. The set also fixes the
    // order in which sub-folders are written.
    std::set<std::string> children;                             // names of sub-folders
};

// Good for one Write call, which moves the result out. Keeps a reference to the lead bytes, so
// they must outlive it.
class Writer {
  public:
    explicit Writer(const LeadBytes& leadBytes) : lead_(leadBytes) {}

    WrittenScript Write(const std::vector<PackageEntry>& product, const UpgradeLines* upgrade) {
        folders_[""];
        std::set<std::string> names;
        // Filled from all entries before the first is taken, so the checks for the program and the
        // settings files below do not depend on the order of entries.
        for (const PackageEntry& entry : product) names.insert(Key(entry.name));
        for (const PackageEntry& entry : product) Take(entry);

        if (upgrade && !upgrade->folders.empty()) {
            script_.text +=
                "# Folders of earlier versions: made again on an upgrade only, emptied, so that "
                "the uninstaller removes them.\r\n";
            for (const std::string& folder : upgrade->folders)
                Line(LinePrefix(LineKind::MakeDir), folder, folder);
        }
        const bool hasProduct = names.count(Key(kProductExeName)) != 0;
        if (hasProduct) Line(LinePrefix(LineKind::FileCopy), kProductExeName, kProductExeName);
        // Written whether or not the product lists a setup program of its own: Take leaves that
        // entry out of the top folder, so the line is not doubled.
        Line(LinePrefix(LineKind::FileCopy), std::string(kSetupExeName) + " > " + kUninstallerName,
             kSetupExeName);
        WriteFolder("", hasProduct);

        if (upgrade && !upgrade->removals.empty()) {
            script_.text +=
                "# Files of earlier versions that this one does not install: deleted before an "
                "upgrade, and by the uninstaller.\r\n";
            // These are whole lines with their prefix already in them, hence the empty one here.
            for (const std::string& line : upgrade->removals) Line("", line, line);
        }
        bool note = false;
        for (const char* settings : kCarriedSettingsFiles) {
            // A settings file that the product ships is already placed by its own copy line. The
            // heading goes in only before the first one that is left.
            if (names.count(Key(settings)) != 0) continue;
            if (!note) {
                script_.text +=
                    "# Settings that setup carries over from beside a single-file package: the "
                    "uninstaller removes them.\r\n";
                note = true;
            }
            Line(LinePrefix(LineKind::FileOverwrite), settings, settings);
        }
        return std::move(script_);
    }

  private:
    // Files an entry under the folder it will be installed to, not the one it comes from:
    // x64\bin\a.dll joins the files of bin, with its full name kept as the source.
    void Take(const PackageEntry& entry) {
        const std::string& name = entry.name;
        if (!IsInstallable(name)) return;
        std::string_view target = name;
        const bool x64 = StartsWith(AsciiLower(name), AsciiLower(kX64Folder) + "\\");
        // The array's size is 4, the three letters and the terminating zero, which here stands for
        // the backslash: x64\a.dll becomes a.dll.
        if (x64) target.remove_prefix(sizeof kX64Folder);
        if (entry.folder) {
            // The x64 folder itself is no folder of the installation.
            if (!EqualsIgnoreCase(name, kX64Folder)) AddFolder(std::string(target));
            return;
        }
        if (Parent(target).empty() && IsPackageOwnFile(target) && !x64) return;
        // Must come before the lookup below, which would otherwise create the folder without a
        // name or a parent. It also covers files whose folder has no entry of its own.
        AddFolder(std::string(Parent(target)));
        Folder& folder = folders_[Key(Parent(target))];
        if (x64) {
            folder.x64Files.emplace_back(name, std::string(target));
        } else {
            folder.plainFiles.push_back(name);
        }
    }

    // For a\b\c.txt this checks c.txt, then b, then a. The first bad segment refuses the entry
    // under its full name, so each file below a badly named folder gets its own refusal.
    bool IsInstallable(const std::string& name) {
        // Every segment: the name's own, and those of the folders above it.
        for (std::string_view rest = name; !rest.empty(); rest = Parent(rest)) {
            std::string why = WhyNotAWindowsName(Last(rest), lead_);
            if (!why.empty()) {
                script_.refused.push_back({name, "Windows cannot hold this name (" + why + ")"});
                return false;
            }
        }
        return true;
    }

    void AddFolder(const std::string& name) {
        if (name.empty()) return;
        // A folder already known ends the recursion, since its parents were added along with it.
        auto [folder, added] = folders_.try_emplace(Key(name));
        if (!added) return;
        folder->second.name = name;
        AddFolder(std::string(Parent(name)));
        // Only after the recursive call: this lookup creates a missing parent, and AddFolder would
        // then take it for known and leave it without a name.
        folders_[Key(Parent(name))].children.insert(Key(name));
    }

    // Writes one folder and, by recursion, everything below it. With a and a\b the folder lines
    // come out as a, a\b, a.
    void WriteFolder(const std::string& key, bool productWritten) {
        Folder& folder = folders_[key];
        if (!key.empty()) Line(LinePrefix(LineKind::MakeDir), folder.name, folder.name);
        // Sorting makes the script independent of the order in which the entries were listed.
        std::sort(folder.plainFiles.begin(), folder.plainFiles.end());
        std::sort(folder.x64Files.begin(), folder.x64Files.end());
        for (const std::string& file : folder.plainFiles) {
            // The program's line already stands at the head of the script; it is skipped only in
            // the top folder, so a file of that name deeper down is still written.
            if (key.empty() && productWritten && EqualsIgnoreCase(file, kProductExeName)) continue;
            Line(LinePrefix(LineKind::FileCopy), file, file);
        }
        for (const auto& [source, target] : folder.x64Files)
            Line(LinePrefix(LineKind::FileCopyX64), source + " > " + target, source);
        for (const std::string& child : folder.children) WriteFolder(child, productWritten);
        // The uninstaller removes the folders in the order of their lines, each
        // only when empty: this one is empty once its sub-folders are gone.
        if (!key.empty() && !folder.children.empty())
            Line(LinePrefix(LineKind::MakeDir), folder.name, folder.name);
    }

    // A line of the script; `name` is the product's file or folder it is for.
    void Line(std::string_view prefix, const std::string& payload, const std::string& name) {
        std::string line = std::string(prefix) + payload;
        // The limit counts prefix and payload but not the line end. A line that is too long is
        // refused whole rather than cut, and the lines of other files go on. An x64 line holds its
        // path twice, so it gets there sooner.
        if (line.size() > kMaxLinePiece) {
            for (const Refusal& refusal : script_.refused) {
                if (refusal.name == name) return;  // a folder named twice
            }
            script_.refused.push_back({name, "its line would have " + std::to_string(line.size()) +
                                                 " characters, over the " +
                                                 std::to_string(kMaxLinePiece) +
                                                 " that setup reads"});
            return;
        }
        script_.text += line + "\r\n";
    }

    // The lead bytes matter because in some double-byte code pages the second byte of a character
    // can equal a backslash; a plain byte search would split such a name.
    std::string Key(std::string_view name) const { return NameKey(name, lead_); }
    // Gives a for a\b and an empty view for a name in the top folder, which is that folder's key.
    // The view points into the argument, so it must not outlive it.
    std::string_view Parent(std::string_view name) const {
        size_t last = LastSeparator(name, lead_);
        return last == std::string_view::npos ? std::string_view{} : name.substr(0, last);
    }
    std::string_view Last(std::string_view name) const {
        size_t last = LastSeparator(name, lead_);
        return last == std::string_view::npos ? name : name.substr(last + 1);
    }

    const LeadBytes& lead_;
    std::map<std::string, Folder> folders_;
    WrittenScript script_;
};

}  // namespace

// Compares the whole name, so sub\setup.exe does not count as the package's own.
bool IsPackageOwnFile(std::string_view name) {
    return EqualsIgnoreCase(name, kSetupExeName) || EqualsIgnoreCase(name, kUninstallLogName) ||
           EqualsIgnoreCase(name, kAgreementFile);
}

WrittenScript WriteInstallScript(const std::vector<PackageEntry>& product,
                                 const LeadBytes& leadBytes, const UpgradeLines* upgrade) {
    // The UTF-8 mark has to be the first bytes of the file, so it is put in front of the finished
    // text, ahead of any upgrade lines.
    WrittenScript script = Writer(leadBytes).Write(product, upgrade);
    // Names in UTF-8: the file says so with its mark, on a comment line of its
    // own, which a setup that does not read UTF-8 scripts skips.
    if (leadBytes.IsUtf8())
        script.text =
            std::string(kUtf8Mark) + std::string(kUtf8ScriptComment) + "\r\n" + script.text;
    return script;
}

UpgradeLines LinesForUpgrade(const PackageIndex& earlier, const PackageIndex& package,
                             std::string_view note) {
    // The earlier package's names are read with these lead bytes too, so that the keys of both
    // sides can be compared.
    const LeadBytes& lead = package.leadBytes();
    auto key = [&lead](std::string_view name) { return NameKey(name, lead); };
    const std::vector<ScriptLine> script = ReadScriptLines(ReadScript(package));
    const std::vector<ScriptLine> earlierScript = ReadScriptLines(ReadScript(earlier));

    // What this version installs on each system, what it removes by name, and
    // what the earlier one held there that this one does not.
    std::set<std::string> installs[2], installsEverywhere, folders, named, dropped;
    // These keep the earlier version's spelling for the lines to be written; the sets hold keys.
    std::vector<std::string> droppedFiles, droppedFolders;
    for (const bool windows64 : {true, false}) {
        const InstallationPlan plan = PlanInstallation(package, script, {windows64});
        for (const Placement& file : plan.files) installs[windows64].insert(key(file.target));
        // Folders of both systems share one set: a folder that either of them gets does not count
        // as dropped.
        for (const std::string& folder : plan.folders) folders.insert(key(folder));
    }
    for (const std::string& file : installs[true]) {
        if (installs[false].count(file) != 0) installsEverywhere.insert(file);
    }
    for (const bool windows64 : {true, false}) {
        const InstallationPlan was = PlanInstallation(earlier, earlierScript, {windows64});
        const EarlierInstallation held = InstalledBy(was);
        for (const std::string& file : held.files) {
            // Judged per system: a file once placed on both and now only on 64-bit Windows is
            // dropped by the 32-bit round. The insert keeps it from being listed twice.
            if (installs[windows64].count(key(file)) == 0 && dropped.insert(key(file)).second)
                droppedFiles.push_back(file);
        }
        std::vector<std::string> earlierFolders = held.folders;
        // The earlier script's own folders of still earlier layouts.
        for (const LineOutcome& o : was.lines) {
            if (o.upgradeOnly) earlierFolders.push_back(o.failedName);
        }
        for (const std::string& folder : earlierFolders) {
            // The trailing backslash keeps a folder's key apart from that of a file with the same
            // name in the shared set.
            if (folders.count(key(folder)) == 0 && dropped.insert(key(folder) + "\\").second)
                droppedFolders.push_back(folder);
        }
    }
    for (const ScriptLine& line : script) {
        const LineKind kind = ClassifyLine(line.text);
        // Names that the new script already removes count as done, so no second line is written
        // for them.
        if (RemovesWithoutPlacing(kind)) named.insert(key(RemovalName(line.text, kind)));
    }

    UpgradeLines lines;
    // The earlier script's removals first: they carry their publisher's notes.
    for (const ScriptLine& line : earlierScript) {
        const LineKind kind = ClassifyLine(line.text);
        if (!RemovesWithoutPlacing(kind) || line.continuation) continue;
        // No line is taken over when this gives no name. A file installed on just one of the two
        // systems keeps its removal line.
        std::optional<std::string_view> name = SafeRemovalName(line.text, kind, lead);
        // A name this version installs again everywhere is its own once more.
        if (!name || installsEverywhere.count(key(*name)) != 0 || !named.insert(key(*name)).second)
            continue;
        // Taken over as it stands, with any note; its name is now recorded, so the loop below does
        // not add it again.
        lines.removals.push_back(line.text);
    }
    for (const std::string& file : droppedFiles) {
        if (!named.insert(key(file)).second) continue;
        std::string line = std::string(LinePrefix(LineKind::FileDel)) + file;
        if (!note.empty()) line += " | " + std::string(note);
        lines.removals.push_back(std::move(line));
    }

    // Each dropped folder after its parent, and a parent once more after its
    // dropped sub-folders.
    auto segments = [&](const std::string& folder) {
        // Splits the key so that sorting goes segment by segment. Compared as plain strings, "a b"
        // would fall between a and a\c, as a blank sorts before a backslash, and would part a
        // folder from its sub-folders.
        std::vector<std::string> parts(1);
        const std::string k = key(folder);
        for (size_t i = 0; i < k.size();) {
            const size_t next = lead.Next(k, i);
            if (next == i + 1 && k[i] == '\\') {
                parts.emplace_back();
            } else {
                parts.back().append(k, i, next - i);
            }
            i = next;
        }
        return parts;
    };
    std::sort(
        droppedFolders.begin(), droppedFolders.end(),
        [&](const std::string& a, const std::string& b) { return segments(a) < segments(b); });
    // A stack: each folder on it lies below the one before it. The flags beside it tell which of
    // them had a dropped sub-folder.
    std::vector<std::string> open;  // the folders whose sub-folders are being written
    std::vector<bool> parentOfOthers;
    // Writes the folder a second time only if something dropped lay below it, so that the
    // uninstaller meets it again once it is empty.
    auto close = [&] {
        if (parentOfOthers.back()) lines.folders.push_back(open.back());
        open.pop_back();
        parentOfOthers.pop_back();
    };
    // Dropped folders a, a\b and c give the lines a, a\b, a, c: reaching c closes a\b without a
    // line, then a with one. The backslash added to the open folder's key keeps ab from passing
    // for a sub-folder of a.
    for (const std::string& folder : droppedFolders) {
        while (!open.empty() && key(folder).rfind(key(open.back()) + "\\", 0) != 0) close();
        if (!open.empty()) parentOfOthers.back() = true;
        lines.folders.push_back(folder);
        open.push_back(folder);
        parentOfOthers.push_back(false);
    }
    while (!open.empty()) close();
    return lines;
}

}  // namespace qs
