#include "install/core/movable_sources.h"

#include <algorithm>

#include "base/core/file_names.h"
#include "base/core/product_files.h"
#include "install/core/script_steps.h"
#include "install/core/wildcard_match.h"

namespace qs {
namespace {

// A byte this rule can compare with no doubt about which file it names:
// printable ASCII, which NameKey folds to one case, without the short names'
// "~", a stream's ":" and the characters a file search takes for wildcards.
bool PlainByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F &&
           std::string_view("~:*?<>\"|").find(c) == std::string_view::npos;
}

bool Plain(std::string_view text) {
    return std::all_of(text.begin(), text.end(), PlainByte);
}

// A key split at its last separator (NameKey writes only "\"): the folder part,
// empty for the package's top folder, and the name.
struct SplitKey {
    std::string folder;
    std::string name;
};

SplitKey Split(const std::string& key) {
    const size_t separator = key.rfind('\\');
    if (separator == std::string::npos) return {{}, key};
    return {key.substr(0, separator), key.substr(separator + 1)};
}

// setup.exe is the running image; the script is read again after the files
// are placed, and copied as the uninstall log.
bool NeverMoved(const std::string& key, const LeadBytes& leadBytes) {
    return key == NameKey(kSetupExeName, leadBytes) || key == NameKey(kUninstallLogName, leadBytes);
}

}  // namespace

MovableSources::MovableSources(bool wow64, const LeadBytes& leadBytes)
    : wow64_(wow64), leadBytes_(leadBytes) {}

void MovableSources::CopyAll(Folder& folder) {
    folder = Folder{};
    folder.copyAll = true;
}

void MovableSources::Take(std::string_view line) {
    const ScriptStep step = PlanScriptLine(line, wow64_, leadBytes_);
    if (step.action != ScriptAction::Copy && step.action != ScriptAction::ProbeCopy) return;
    const size_t separator = LastSeparator(step.source, leadBytes_);
    const std::string_view folderPart =
        separator == std::string_view::npos ? std::string_view() : step.source.substr(0, separator);
    // A folder that may be another folder's other spelling is no folder this
    // rule can tell apart from the rest.
    if (!Plain(folderPart)) {
        copyAll_ = true;
        folders_.clear();
        return;
    }
    if (copyAll_) return;
    const std::string fullKey = NameKey(step.source, leadBytes_);
    // Never moved, so never in the way of another line's order.
    if (NeverMoved(fullKey, leadBytes_)) return;
    const SplitKey key = Split(fullKey);
    Folder& folder = folders_[key.folder];
    if (folder.copyAll) return;
    const std::string_view namePart =
        separator == std::string_view::npos ? step.source : step.source.substr(separator + 1);
    if (HasWildcard(namePart, leadBytes_)) {
        // Kept as the line spells it: the search reads it so.
        if (folder.patterns.size() >= kMaxPatterns || folder.manyNames ||
            folder.names.size() > kMaxNamesBesidePattern) {
            CopyAll(folder);
            return;
        }
        folder.patterns.emplace_back(namePart);
        return;
    }
    if (!Plain(namePart) || key.name.empty()) {
        CopyAll(folder);
        return;
    }
    folder.ascending = folder.ascending && key.name > folder.lastName;
    folder.lastName = key.name;
    if (!folder.manyNames) {
        int& lines = folder.names[key.name];
        lines = lines < 2 ? lines + 1 : 2;
        if (!folder.patterns.empty() && folder.names.size() > kMaxNamesBesidePattern) {
            CopyAll(folder);
            return;
        }
        if (folder.names.size() > kMaxNames) {
            // From here on the order alone tells that no name comes twice.
            folder.manyNames = true;
            folder.names.clear();
        }
    }
    if (folder.manyNames && !folder.ascending) CopyAll(folder);
}

// How many single-name lines name the key in its folder (2 for more).
int MovableSources::NamedBy(const Folder& folder, const std::string& key) const {
    // Past the bound the names came in ascending order: one line at most, and
    // a name after the folder's last was named by none.
    if (folder.manyNames) return key <= folder.lastName ? 1 : 0;
    const auto named = folder.names.find(key);
    return named == folder.names.end() ? 0 : named->second;
}

bool MovableSources::MayMove(std::string_view source,
                             std::optional<std::string_view> shortName) const {
    if (copyAll_ || !Plain(source)) return false;
    const std::string fullKey = NameKey(source, leadBytes_);
    if (NeverMoved(fullKey, leadBytes_)) return false;
    const SplitKey key = Split(fullKey);
    const auto found = folders_.find(key.folder);
    if (found == folders_.end() || found->second.copyAll || key.name.empty()) return false;
    const Folder& folder = found->second;
    int uses = NamedBy(folder, key.name);
    // A line that names the file by its short name uses it too; one with "~"
    // made the folder copied from already.
    if (shortName && !shortName->empty() && Plain(*shortName)) {
        const std::string shortKey = NameKey(*shortName, leadBytes_);
        if (shortKey != key.name) uses += NamedBy(folder, shortKey);
    }
    if (!folder.patterns.empty()) {
        // A pattern may return the file by its short name.
        if (!shortName) return false;
        const size_t separator = LastSeparator(source, leadBytes_);
        const std::string_view longName =
            separator == std::string_view::npos ? source : source.substr(separator + 1);
        for (const std::string& pattern : folder.patterns) {
            if (MayMatchName(pattern, longName) ||
                (!shortName->empty() && MayMatchName(pattern, *shortName)))
                ++uses;
        }
    }
    return uses == 1;
}

}  // namespace qs
