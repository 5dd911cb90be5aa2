// The running-instance list: every process of the product family (the product
// and this program) lists its process ID in named shared memory, so that any of
// them can count the running copies, find their main windows and close them.
// The kernel object names, the memory layout and the two notifications are a
// contract with the product and must not change.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qs {

class InstanceTable;

// Posted to the main windows of listed processes; lParam is the process ID of
// the process that registered or unregistered.
constexpr UINT WM_INSTANCE_ADDED = 0x079A;
constexpr UINT WM_INSTANCE_REMOVED = 0x079B;

// wParam of the WM_CLOSE that asks a running copy to close for setup.
constexpr WPARAM kCloseForSetup = 1001;

class COXInstanceManager {
  public:
    static constexpr const char* kListName = "Brackenfold.Quillshot-Pro.v4";

    // Opens or creates the shared list, initialises it when this process made
    // it, and registers the current process. Failures leave the object inert:
    // every operation then behaves as if no copy were running.
    COXInstanceManager();
    // Unregisters the current process and releases the kernel objects.
    ~COXInstanceManager();

    COXInstanceManager(const COXInstanceManager&) = delete;
    COXInstanceManager& operator=(const COXInstanceManager&) = delete;

    // Processes listed, this one included when its registration succeeded;
    // 0 when the list cannot be read.
    int CountInstances();
    // The copies of the product that run beside this process: the processes
    // listed but this one and those of this program (another setup or removal
    // at work, which is no copy to close). A listed ID whose process cannot be
    // asked counts, as every entry always has. 0 when the list cannot be read.
    int CountOtherCopies();
    // The listed IDs in list order; false, leaving ids untouched, when the list
    // cannot be read.
    bool CopyInstanceList(std::vector<uint32_t>& ids);

    bool RegisterProcess(uint32_t id);
    bool UnregisterProcess(uint32_t id);

    static HWND FindMainWindow(uint32_t id);

    // Asks each other listed copy to close and terminates it 10 ms later. Walks
    // at most `others` entries of the list, passing over this process; the
    // processes of this program are passed over without counting as entries
    // walked (CountOtherCopies did not count them), and are sent nothing.
    void CloseRunningCopies(int others);

  private:
    void ResetInstanceList();
    bool MapListView();
    void UnmapListView();

    // The frame of every list operation: map the view, take the list mutex, run
    // work on the table, unmap, release. Returns `failed` when the view cannot
    // be mapped.
    template <typename Result, typename Work>
    Result UnderListLock(Result failed, Work&& work);

    std::string m_strName;
    uint32_t m_nListSize = 0;
    uint32_t m_nAdditionalSize = 0;
    HANDLE m_hListMutex = nullptr;
    HANDLE m_hAdditionalMutex = nullptr;
    HANDLE m_hMap = nullptr;
    void* m_pListView = nullptr;
    void* m_pAdditionalView = nullptr;  // never mapped by this program; only released
};

}  // namespace qs
