#include "instances/win32/instance_manager.h"

#include <span>

#include "base/win32/handles.h"
#include "instances/core/instance_table.h"
#include "instances/win32/list_security.h"
#include "instances/win32/main_window_finder.h"
#include "instances/win32/product_process.h"

namespace qs {
namespace {

constexpr uint32_t kListRegionSize = kListBytes;  // rounded up to the allocation granularity
constexpr uint32_t kAdditionalRegionSize = 1024;  // the product's; never mapped here
constexpr DWORD kCloseGraceMs = 10;

// A mutex of the list, made open to the user's processes when this process
// makes it (ListObjectSecurity); one that exists is opened. Should the system
// refuse that security, the mutex is made as it always was.
HANDLE CreateListMutex(const std::string& name) {
    ListObjectSecurity security(MUTEX_ALL_ACCESS);
    HANDLE mutex = CreateMutexA(security.Attributes(), FALSE, name.c_str());
    if (mutex == nullptr && security.Attributes() != nullptr)
        mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    return mutex;
}

// What the listed process runs, with its handle opened with the access asked
// for besides the question; nothing is known of one that cannot be opened.
ProcessKind KindOfListed(uint32_t id, DWORD access, UniqueHandle& process) {
    process.Reset(OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    return process ? KindOfProcess(process.Get()) : ProcessKind{};
}

void PostToMainWindows(const std::vector<uint32_t>& ids, UINT message, uint32_t about) {
    for (HWND window : FindMainWindows(ids)) {
        if (window != nullptr) PostMessageA(window, message, 0, static_cast<LPARAM>(about));
    }
}

}  // namespace

COXInstanceManager::COXInstanceManager() : m_strName(kListName) {
    m_nAdditionalSize = kAdditionalRegionSize;
    std::string listMutex = "COXInstanceManager_InstanceList_Mutex_" + m_strName;
    std::string additionalMutex = "COXInstanceManager_Additional_Mutex_" + m_strName;
    m_hListMutex = CreateListMutex(listMutex);
    m_hAdditionalMutex = CreateListMutex(additionalMutex);

    m_hMap = nullptr;
    m_pListView = nullptr;
    m_pAdditionalView = nullptr;
    m_nListSize = kListRegionSize;

    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    m_nListSize = RoundUpToGranularity(m_nListSize, system.dwAllocationGranularity);
    m_nAdditionalSize = RoundUpToGranularity(m_nAdditionalSize, system.dwAllocationGranularity);

    // Without the list mutex the shared memory cannot be touched safely, so the
    // list is then not opened at all and this process behaves as the only copy.
    if (m_hListMutex == nullptr) return;

    std::string mapping = "COXInstanceManager_FileMap_" + m_strName;
    ListObjectSecurity security(FILE_MAP_ALL_ACCESS);
    auto createMapping = [&](SECURITY_ATTRIBUTES* attributes) {
        return CreateFileMappingA(INVALID_HANDLE_VALUE, attributes, PAGE_READWRITE | SEC_COMMIT, 0,
                                  m_nListSize + m_nAdditionalSize, mapping.c_str());
    };
    m_hMap = createMapping(security.Attributes());
    if (m_hMap == nullptr && security.Attributes() != nullptr) m_hMap = createMapping(nullptr);
    if (GetLastError() != ERROR_ALREADY_EXISTS) ResetInstanceList();

    (void)RegisterProcess(GetCurrentProcessId());
}

COXInstanceManager::~COXInstanceManager() {
    (void)UnregisterProcess(GetCurrentProcessId());
    if (m_pAdditionalView != nullptr) UnmapViewOfFile(m_pAdditionalView);
    m_pAdditionalView = nullptr;
    if (m_hMap != nullptr) CloseHandle(m_hMap);
    m_hMap = nullptr;
    if (m_hAdditionalMutex != nullptr) CloseHandle(m_hAdditionalMutex);
    if (m_hListMutex != nullptr) CloseHandle(m_hListMutex);
}

bool COXInstanceManager::MapListView() {
    if (m_hMap == nullptr) return false;
    m_pListView = MapViewOfFile(m_hMap, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, m_nListSize);
    return m_pListView != nullptr;
}

void COXInstanceManager::UnmapListView() {
    if (m_pListView != nullptr) UnmapViewOfFile(m_pListView);
    m_pListView = nullptr;
}

template <typename Result, typename Work>
Result COXInstanceManager::UnderListLock(Result failed, Work&& work) {
    if (!MapListView()) return failed;
    // A mutex abandoned by a process that died holding it is ours all the same.
    WaitForSingleObject(m_hListMutex, INFINITE);
    InstanceTable table(std::span<uint8_t>(static_cast<uint8_t*>(m_pListView), m_nListSize));
    Result result = work(table);
    UnmapListView();
    ReleaseMutex(m_hListMutex);
    return result;
}

void COXInstanceManager::ResetInstanceList() {
    (void)UnderListLock(false, [](InstanceTable& table) {
        table.Reset();
        return true;
    });
}

int COXInstanceManager::CountInstances() {
    return UnderListLock(0, [](InstanceTable& table) { return static_cast<int>(table.Count()); });
}

bool COXInstanceManager::CopyInstanceList(std::vector<uint32_t>& ids) {
    return UnderListLock(false, [&ids](InstanceTable& table) {
        ids = table.Entries();
        return true;
    });
}

bool COXInstanceManager::RegisterProcess(uint32_t id) {
    return UnderListLock(false, [id](InstanceTable& table) {
        if (table.IsFull()) return false;
        PostToMainWindows(table.Entries(), WM_INSTANCE_ADDED, id);
        return table.Append(id);
    });
}

bool COXInstanceManager::UnregisterProcess(uint32_t id) {
    return UnderListLock(false, [id](InstanceTable& table) {
        if (!table.Remove(id)) return false;
        PostToMainWindows(table.Entries(), WM_INSTANCE_REMOVED, id);
        return true;
    });
}

int COXInstanceManager::CountOtherCopies() {
    std::vector<uint32_t> ids;
    if (!CopyInstanceList(ids)) return 0;
    const uint32_t self = GetCurrentProcessId();
    int copies = 0;
    for (uint32_t id : ids) {
        UniqueHandle process;
        if (id != self && !KindOfListed(id, 0, process).setupProgram) ++copies;
    }
    return copies;
}

HWND COXInstanceManager::FindMainWindow(uint32_t id) {
    return FindMainWindows({id}).front();
}

void COXInstanceManager::CloseRunningCopies(int others) {
    if (others <= 0) return;
    std::vector<uint32_t> ids;
    if (!CopyInstanceList(ids)) return;

    const uint32_t self = GetCurrentProcessId();
    size_t walked = 0;
    for (uint32_t id : ids) {
        if (walked >= static_cast<size_t>(others)) break;
        if (id == self) {
            ++walked;
            continue;
        }
        // A listed ID can outlive its process and be reused by an unrelated one:
        // only a copy of the product family is asked to close and terminated, and
        // nothing at all is sent to another program. While the handle is held the
        // ID cannot pass to another process, so the process checked is the one
        // asked and terminated.
        UniqueHandle process;
        const ProcessKind kind = KindOfListed(id, PROCESS_TERMINATE, process);
        // Another setup or removal at work is left to finish: killed, it would
        // leave a file half copied that no log lists.
        if (kind.setupProgram) continue;
        ++walked;
        if (!kind.RunningCopy()) continue;
        if (HWND window = FindMainWindow(id)) PostMessageA(window, WM_CLOSE, kCloseForSetup, 0);
        Sleep(kCloseGraceMs);
        TerminateProcess(process.Get(), 0);
    }
}

}  // namespace qs
