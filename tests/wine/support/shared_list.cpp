/*
 * Opens or creates the named mapping and mutex of the running-instance list, so that a test acts
 * as one more process sharing it. Each access maps its own view of the first kListBytes and holds
 * the mutex while it touches them. Without a mapping, reads come back empty and writes do nothing.
 */
#include "support/shared_list.h"

#include <string>

#include "instances/win32/instance_manager.h"

namespace qs::test {
namespace {

std::string MappingName() {
    return std::string("COXInstanceManager_FileMap_") + COXInstanceManager::kListName;
}

std::string MutexName() {
    return std::string("COXInstanceManager_InstanceList_Mutex_") + COXInstanceManager::kListName;
}

constexpr DWORD kMappingSize = 2 * 65536;

}  // namespace

SharedList::SharedList()
    : SharedList(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, MappingName().c_str())) {}

// The mutex is made, or opened if a peer has it, even when there is no mapping; nobody owns it
// yet.
SharedList::SharedList(HANDLE mapping)
    : mapping_(mapping), mutex_(CreateMutexA(nullptr, FALSE, MutexName().c_str())) {}

SharedList SharedList::Create() {
    // If the name exists already, this returns the existing mapping with its contents; a new one
    // starts as zeros.
    return SharedList(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                         kMappingSize, MappingName().c_str()));
}

std::vector<uint8_t> SharedList::Bytes() const {
    std::vector<uint8_t> bytes;
    if (!mapping_) return bytes;
    UniqueView view(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, kListBytes));
    if (!view) return bytes;
    WaitForSingleObject(mutex_.Get(), INFINITE);
    const auto* first = static_cast<const uint8_t*>(view.Get());
    bytes.assign(first, first + kListBytes);
    ReleaseMutex(mutex_.Get());
    return bytes;
}

std::vector<uint32_t> SharedList::Entries() const {
    std::vector<uint8_t> bytes = Bytes();
    if (bytes.empty()) return {};
    // The table reads the private copy, so the mutex is no longer needed here.
    return InstanceTable(bytes).Entries();
}

void SharedList::Change(const std::function<void(InstanceTable&)>& change) {
    UniqueView view(MapViewOfFile(mapping_.Get(), FILE_MAP_ALL_ACCESS, 0, 0, kListBytes));
    if (!view) return;
    WaitForSingleObject(mutex_.Get(), INFINITE);
    // The table lies directly over the shared bytes, so the change must be finished before the
    // mutex is released.
    InstanceTable table(std::span<uint8_t>(static_cast<uint8_t*>(view.Get()), kListBytes));
    change(table);
    ReleaseMutex(mutex_.Get());
}

void SharedList::Poke(size_t offset, uint8_t value) {
    UniqueView view(MapViewOfFile(mapping_.Get(), FILE_MAP_ALL_ACCESS, 0, 0, kListBytes));
    if (!view || offset >= kListBytes) return;
    WaitForSingleObject(mutex_.Get(), INFINITE);
    static_cast<uint8_t*>(view.Get())[offset] = value;
    ReleaseMutex(mutex_.Get());
}

bool SharedListExists() {
    // The temporary closes its handles again, so asking does not keep the list alive.
    return SharedList().Open();
}

}  // namespace qs::test
