#include "instances/win32/main_window_finder.h"

#include <unordered_map>

#include "instances/core/product_family.h"

namespace qs {
namespace {

struct Search {
    // Every slot that asks for a process, by process ID (an ID may be listed twice).
    std::unordered_map<DWORD, std::vector<size_t>> slotsById;
    std::vector<HWND> windows;
    size_t idsLeft = 0;
};

bool IsMainWindowOf(HWND window) {
    if (GetWindow(window, GW_OWNER) != nullptr) return false;
    if (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return false;
    char title[kWindowTitleBuffer] = {};
    int length = GetWindowTextA(window, title, sizeof title);
    return length > 0 && IsMainWindowTitle(std::string_view(title, length));
}

BOOL CALLBACK VisitWindow(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<Search*>(param);
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    auto wanted = search.slotsById.find(id);
    if (wanted == search.slotsById.end() || !IsMainWindowOf(window)) return TRUE;
    for (size_t slot : wanted->second) search.windows[slot] = window;
    search.slotsById.erase(wanted);
    return --search.idsLeft > 0;
}

}  // namespace

std::vector<HWND> FindMainWindows(const std::vector<uint32_t>& ids) {
    Search search;
    search.windows.assign(ids.size(), nullptr);
    for (size_t slot = 0; slot < ids.size(); ++slot) search.slotsById[ids[slot]].push_back(slot);
    search.idsLeft = search.slotsById.size();
    if (search.idsLeft > 0) EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

}  // namespace qs
