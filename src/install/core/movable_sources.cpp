#include "install/core/movable_sources.h"

#include "base/core/file_names.h"
#include "base/core/product_files.h"
#include "install/core/script_steps.h"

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
    for (const char c : text) {
        if (!PlainByte(c)) return false;
    }
    return true;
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
    // A pattern reads the whole folder: alone there, it uses each file once.
    const bool pattern = HasWildcard(namePart, leadBytes_);
    // Two patterns, a pattern and a name, a name that may stand for another,
    // or one that comes again or out of order may all use a file twice.
    if (folder.pattern || (pattern && !folder.lastName.empty()) ||
        (!pattern && (!Plain(namePart) || key.name.empty() || key.name <= folder.lastName))) {
        folder.copyAll = true;
        folder.lastName = std::string();
        return;
    }
    if (pattern) {
        folder.pattern = true;
    } else {
        folder.lastName = key.name;
    }
}

bool MovableSources::MayMove(std::string_view source) const {
    if (copyAll_ || !Plain(source)) return false;
    const std::string fullKey = NameKey(source, leadBytes_);
    if (NeverMoved(fullKey, leadBytes_)) return false;
    const SplitKey key = Split(fullKey);
    const auto folder = folders_.find(key.folder);
    if (folder == folders_.end() || folder->second.copyAll || key.name.empty()) return false;
    // A name after the folder's last was named by no line.
    return folder->second.pattern || key.name <= folder->second.lastName;
}

}  // namespace qs
