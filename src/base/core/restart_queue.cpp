/*
 * Takes operations out of the two restart queues when they would change a name the predicate
 * accepts: the file of a deletion, or the new name of a move. For the registry value,
 * ReadQueuedOperations gives the list that CancelFor filters and QueuedOperationsValue turns back
 * into text. CancelInSection parses, filters and rebuilds its section in one pass. The source of a
 * dropped move becomes a leftover, since that move will no longer take it away.
 */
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

}  // namespace

std::optional<std::vector<QueuedOperation>> ReadQueuedOperations(std::wstring_view value) {
    std::vector<QueuedOperation> operations;
    size_t at = 0;
    while (at < value.size()) {
        const std::wstring_view file = NextName(value, at);
        if (file.empty()) break;  // the end of the list
        // A file's new name follows, empty or not, before the value ends.
        if (at >= value.size()) return std::nullopt;
        // An empty name here is valid: "a\0\0" deletes a, while "a\0" has already been refused.
        const std::wstring_view newName = NextName(value, at);
        operations.push_back({std::wstring(file), std::wstring(newName)});
    }
    return operations;
}

std::wstring QueuedOperationsValue(const std::vector<QueuedOperation>& operations) {
    std::wstring value;
    for (const QueuedOperation& operation : operations) {
        value += operation.file;
        value += L'\0';
        value += operation.newName;
        value += L'\0';
    }
    value += L'\0';
    return value;
}

std::wstring_view QueuedPath(std::wstring_view name) {
    // The "!" stands before the prefix, so it must go first or the prefix would not be found.
    if (!name.empty() && name.front() == L'!') name.remove_prefix(1);
    if (name.substr(0, 4) == L"\\??\\") name.remove_prefix(4);
    return name;
}

Cancellation<std::vector<QueuedOperation>, std::wstring> CancelFor(
    const std::vector<QueuedOperation>& operations,
    const std::function<bool(std::wstring_view)>& isTarget) {
    Cancellation<std::vector<QueuedOperation>, std::wstring> result;
    for (const QueuedOperation& operation : operations) {
        const bool deletion = operation.newName.empty();
        // With a.dll accepted, a move of a.new to a.dll is dropped and a.new becomes a leftover; a
        // move of a.dll to b.dll stays.
        if (!isTarget(QueuedPath(deletion ? operation.file : operation.newName))) {
            result.kept.push_back(operation);
            continue;
        }
        result.changed = true;
        if (!deletion) result.leftovers.emplace_back(QueuedPath(operation.file));
    }
    return result;
}

std::optional<Cancellation<std::string, std::string>> CancelInSection(
    std::string_view section, const std::function<bool(std::string_view)>& isTarget) {
    // A profile read that runs out of buffer returns the buffer size minus two, so a section of
    // that length cannot be told from a cut one.
    if (section.size() >= kRenameSectionSize - 2) return std::nullopt;
    Cancellation<std::string, std::string> result;
    size_t at = 0;
    while (at < section.size()) {
        size_t end = section.find('\0', at);
        if (end == std::string_view::npos) end = section.size();
        const std::string_view entry = section.substr(at, end - at);
        at = end + 1;
        if (entry.empty()) continue;
        const size_t equals = entry.find('=');
        const std::string_view key = entry.substr(0, equals);
        // Without this test an entry lacking "=" would become its own value, since npos + 1 wraps
        // to 0.
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : entry.substr(equals + 1);
        const bool deletion = key == "NUL";
        // An entry that is no operation stays as it is.
        if (equals == std::string_view::npos || !isTarget(deletion ? value : key)) {
            result.kept.append(entry);
            result.kept.push_back('\0');
            continue;
        }
        result.changed = true;
        if (!deletion) result.leftovers.emplace_back(value);
    }
    result.kept.push_back('\0');
    return result;
}

}  // namespace qs
