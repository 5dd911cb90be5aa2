#include "base/core/restart_queue.h"

#include "base/core/wininit_section.h"

namespace qs {
namespace {

// The name up to its zero, and where the next one begins.
std::wstring_view NextName(std::wstring_view value, size_t& at) {
    const size_t end = value.find(L'\0', at);
    const std::wstring_view name =
        value.substr(at, end == std::wstring_view::npos ? std::wstring_view::npos : end - at);
    at = end == std::wstring_view::npos ? value.size() : end + 1;
    return name;
}

// One operation of the value and where its two names lie in it.
struct QueuedPair {
    std::wstring_view file;
    std::wstring_view newName;
    size_t begin = 0;
    size_t end = 0;  // after the new name's zero, or the value's end without one
};

// The pairs of the value, from its start to its end. What may follow the last
// pair is the list's final zero, or nothing. Nothing when a file is left
// without its new name.
std::optional<std::vector<QueuedPair>> ReadPairs(std::wstring_view value) {
    std::vector<QueuedPair> pairs;
    size_t at = 0;
    while (at < value.size()) {
        QueuedPair pair;
        pair.begin = at;
        pair.file = NextName(value, at);
        if (at >= value.size()) {
            // The final zero of the list, or a file without its new name.
            if (pair.file.empty() && pair.begin + 1 == value.size()) break;
            return std::nullopt;
        }
        pair.newName = NextName(value, at);
        pair.end = at;
        pairs.push_back(pair);
    }
    return pairs;
}

bool Cancels(CancelledWork what, bool deletion) {
    switch (what) {
        case CancelledWork::kReplacementAndDeletion:
            return true;
        case CancelledWork::kReplacement:
            return !deletion;
    }
    return true;
}

bool IsNulKey(std::string_view key) {
    return key.size() == 3 && (key[0] == 'N' || key[0] == 'n') &&
           (key[1] == 'U' || key[1] == 'u') && (key[2] == 'L' || key[2] == 'l');
}

}  // namespace

std::optional<std::vector<QueuedOperation>> ReadQueuedOperations(std::wstring_view value) {
    const std::optional<std::vector<QueuedPair>> pairs = ReadPairs(value);
    if (!pairs) return std::nullopt;
    std::vector<QueuedOperation> operations;
    operations.reserve(pairs->size());
    for (const QueuedPair& pair : *pairs)
        operations.push_back({std::wstring(pair.file), std::wstring(pair.newName)});
    return operations;
}

std::wstring_view QueuedPath(std::wstring_view name) {
    // The "!" stands before the prefix, so it must go first or the prefix would not be found.
    if (!name.empty() && name.front() == L'!') name.remove_prefix(1);
    if (name.substr(0, 4) == L"\\??\\") name.remove_prefix(4);
    return name;
}

std::optional<Cancellation<std::wstring>> CancelInQueue(
    std::wstring_view value, const std::function<bool(std::wstring_view)>& isTarget,
    CancelledWork what) {
    const std::optional<std::vector<QueuedPair>> pairs = ReadPairs(value);
    if (!pairs) return std::nullopt;
    Cancellation<std::wstring> result;
    bool anyKept = false;
    bool lastKeptCut = false;
    for (const QueuedPair& pair : *pairs) {
        const bool deletion = pair.newName.empty();
        if (!Cancels(what, deletion) ||
            !isTarget(QueuedPath(deletion ? pair.file : pair.newName))) {
            result.kept.append(value.substr(pair.begin, pair.end - pair.begin));
            anyKept = true;
            lastKeptCut = pair.end == value.size() && (value.empty() || value.back() != L'\0');
            continue;
        }
        result.changed = true;
        if (!deletion) result.leftovers.emplace_back(QueuedPath(pair.file));
    }
    if (!result.changed) {
        result.kept.assign(value);
        return result;
    }
    if (!anyKept) {
        result.kept.clear();
        return result;
    }
    // The new name that ended the value without its zero gets it, and the list
    // its final zero (the value had one, or it gets one).
    if (lastKeptCut) result.kept.push_back(L'\0');
    result.kept.push_back(L'\0');
    return result;
}

std::optional<Cancellation<std::string>> CancelInWininit(
    std::string_view file, const std::function<bool(std::string_view)>& isTarget,
    CancelledWork what) {
    const std::optional<RenameSection> section = ReadRenameSection(file);
    // A section that the profile functions could not read whole is left as
    // setup has always left it.
    if (!section || section->read.size() >= kRenameSectionSize - 2) return std::nullopt;
    Cancellation<std::string> result;
    size_t copied = 0;
    for (const RenameSectionEntry& entry : section->entries) {
        // An entry that is no operation stays as it is.
        if (!entry.hasValue) continue;
        const bool deletion = IsNulKey(entry.key);
        if (!Cancels(what, deletion) || !isTarget(deletion ? entry.value : entry.key)) continue;
        result.kept.append(file.substr(copied, entry.begin - copied));
        copied = entry.end;
        result.changed = true;
        if (!deletion) result.leftovers.emplace_back(entry.value);
    }
    result.kept.append(file.substr(copied));
    return result;
}

}  // namespace qs
