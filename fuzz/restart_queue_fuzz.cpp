// Any value as the system's queue of delayed moves, each byte of the input a
// character of it (so that zeros, and thus empty strings, are common): what
// goes off the queue is exactly what waits for the names asked about, every
// other operation stays in its order, the value written back is still a list
// to which the system's next delayed move appends as it means to, and a
// second pass finds nothing more to take off.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/core/restart_queue.h"

using namespace qs;

namespace {

// Names of an odd length are the ones asked about.
bool IsTarget(std::wstring_view path) {
    return path.size() % 2 == 1;
}

bool Goes(const QueuedOperation& operation, CancelledWork what) {
    const bool deletion = operation.newName.empty();
    if (deletion && what == CancelledWork::kReplacement) return false;
    return IsTarget(QueuedPath(deletion ? operation.file : operation.newName));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const CancelledWork what =
        data[0] & 1 ? CancelledWork::kReplacement : CancelledWork::kReplacementAndDeletion;
    const std::wstring value(data + 1, data + size);

    const std::optional<std::vector<QueuedOperation>> operations = ReadQueuedOperations(value);
    const std::optional<Cancellation<std::wstring>> cancelled =
        CancelInQueue(value, IsTarget, what);
    if (operations.has_value() != cancelled.has_value()) std::abort();
    if (!operations) return 0;

    std::vector<QueuedOperation> expected;
    size_t leftovers = 0;
    for (const QueuedOperation& operation : *operations) {
        if (!Goes(operation, what)) {
            expected.push_back(operation);
        } else if (!operation.newName.empty()) {
            ++leftovers;
        }
    }
    if (cancelled->leftovers.size() != leftovers) std::abort();
    if (!cancelled->changed) {
        if (expected.size() != operations->size() || cancelled->kept != value) std::abort();
        return 0;
    }
    if (expected.empty()) {
        if (!cancelled->kept.empty()) std::abort();
        return 0;
    }
    const std::wstring& kept = cancelled->kept;
    if (kept.empty() || kept.back() != L'\0' || ReadQueuedOperations(kept) != expected)
        std::abort();
    // The system appends a move in front of the final zero.
    std::wstring appended = kept.substr(0, kept.size() - 1);
    appended += std::wstring(L"a\0b\0\0", 5);
    expected.push_back({L"a", L"b"});
    if (ReadQueuedOperations(appended) != expected) std::abort();
    const auto again = CancelInQueue(kept, IsTarget, what);
    if (!again || again->changed) std::abort();
    return 0;
}
