// FindMainWindows answers for every listed process in one pass over the
// windows. These tests hold it against the search it replaced, one pass per
// process, over real windows of several processes: the same window must be
// chosen for every listed ID, and registration must post the same messages to
// the same windows.
#include "instances/win32/main_window_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "instances/core/product_family.h"
#include "instances/win32/instance_manager.h"
#include "support/shared_list.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

// The main window of one process as the original design found it: the windows
// enumerated once for this process alone, the first that passes every test.
HWND ReferenceMainWindow(uint32_t id) {
    struct Search {
        DWORD id;
        HWND found;
    } search{id, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s.id) return TRUE;
            if (GetWindow(window, GW_OWNER) != nullptr) return TRUE;
            if (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return TRUE;
            char title[kWindowTitleBuffer] = {};
            int length = GetWindowTextA(window, title, sizeof title);
            if (length <= 0 || !IsMainWindowTitle(std::string_view(title, length))) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Windows of this process that the search must look at and pass over, and two
// that it may choose: the one it meets first wins.
class OwnWindows {
  public:
    OwnWindows() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "MainWindowFinderTest";
        RegisterClassA(&windowClass);
        // A new window goes to the top: the search meets them in the reverse order.
        HWND older = Make("Quillshot 6 - older", 0, nullptr);
        Make("Quillshot 6 - newer", 0, nullptr);
        Make("Quillshot palette", WS_EX_TOOLWINDOW, older);  // owned tool window
        Make("Quillshot 6 - owned", 0, older);
        Make("Quillshot tip", WS_EX_TOOLWINDOW, nullptr);
        Make("", 0, nullptr);
        Make("quillshot 6 - lower case", 0, nullptr);
    }
    ~OwnWindows() {
        for (auto window = windows_.rbegin(); window != windows_.rend(); ++window)
            DestroyWindow(*window);
    }
    bool Made() const {
        return std::find(windows_.begin(), windows_.end(), nullptr) == windows_.end();
    }

  private:
    HWND Make(const char* title, DWORD exStyle, HWND owner) {
        windows_.push_back(CreateWindowExA(exStyle, "MainWindowFinderTest", title, WS_POPUP, 0, 0,
                                           10, 10, owner, nullptr, GetModuleHandleA(nullptr),
                                           nullptr));
        return windows_.back();
    }
    std::vector<HWND> windows_;
};

// IDs that no process has (Wine and Windows hand out multiples of four).
constexpr uint32_t kStaleId = 4000001;
constexpr uint32_t kNewcomer = 4000005;

TEST(FindMainWindows, ChoosesForEveryIdWhatASearchPerProcessChooses) {
    ChildProcess named = StartStandIn({.title = "Quillshot 6 - holiday.png"});
    ChildProcess bare = StartStandIn({.title = "Quillshot"});
    ChildProcess prefixed = StartStandIn({.title = "My Quillshot 6"});
    ChildProcess lower = StartStandIn({.title = "quillshot 6"});
    ASSERT_TRUE(named.Running() && bare.Running() && prefixed.Running() && lower.Running());
    OwnWindows own;
    ASSERT_TRUE(own.Made());
    const uint32_t self = GetCurrentProcessId();

    // Listed twice, listed with no window, listed with no process, and 0.
    std::vector<uint32_t> ids = {named.Id(), self,     prefixed.Id(), lower.Id(), bare.Id(),
                                 self,       kStaleId, named.Id(),    0};
    std::vector<HWND> found = FindMainWindows(ids);
    ASSERT_EQ(found.size(), ids.size());
    for (size_t slot = 0; slot < ids.size(); ++slot)
        EXPECT_EQ(found[slot], ReferenceMainWindow(ids[slot])) << "slot " << slot;

    // The comparison means something: both kinds of answer occur.
    EXPECT_NE(found[0], nullptr);
    EXPECT_NE(found[1], nullptr);
    EXPECT_NE(found[4], nullptr);
    EXPECT_EQ(found[2], nullptr);
    EXPECT_EQ(found[3], nullptr);
    EXPECT_EQ(found[6], nullptr);

    EXPECT_TRUE(FindMainWindows({}).empty());
}

// The messages that this process's windows have been posted, in order, taken
// off the queue.
std::vector<std::pair<HWND, RecordedMessage>> TakePosted(UINT message) {
    std::vector<std::pair<HWND, RecordedMessage>> posted;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, message, message, PM_REMOVE)) {
        posted.push_back(
            {msg.hwnd,
             {msg.message, static_cast<uint64_t>(msg.wParam), static_cast<int64_t>(msg.lParam)}});
    }
    return posted;
}

// How often the stand-in has recorded the message, once it has recorded it at
// least `expected` times or time has run out.
size_t WaitForRecordedCount(const std::string& record, const RecordedMessage& message,
                            size_t expected) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    size_t count = 0;
    do {
        auto messages = ReadRecord(record);
        count = std::count(messages.begin(), messages.end(), message);
        if (count >= expected) break;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return count;
}

TEST(FindMainWindows, RegistrationPostsWhereASearchPerProcessWould) {
    ASSERT_FALSE(SharedListExists()) << "a process of an earlier test still holds the list";
    ScratchFolder scratch;
    const std::string record = scratch / "product.txt";
    ChildProcess product = StartStandIn({.record = record, .title = "Quillshot 6 - a.png"});
    ChildProcess other = StartStandIn({.title = "Another program"});
    ASSERT_TRUE(product.Running() && other.Running());
    OwnWindows own;
    ASSERT_TRUE(own.Made());

    COXInstanceManager manager;  // [product, other, self]
    SharedList list;
    // This process listed a second time, the product too, and a stale entry.
    list.Change([&](InstanceTable& table) {
        table.Append(GetCurrentProcessId());
        table.Append(kStaleId);
        table.Append(product.Id());
    });
    std::vector<uint32_t> ids;
    ASSERT_TRUE(manager.CopyInstanceList(ids));
    (void)TakePosted(WM_INSTANCE_ADDED);  // this process's own joining

    // Where the search per process says each listed process's messages go.
    const HWND ownMain = ReferenceMainWindow(GetCurrentProcessId());
    ASSERT_NE(ownMain, nullptr);
    ASSERT_NE(ReferenceMainWindow(product.Id()), nullptr);
    ASSERT_EQ(ReferenceMainWindow(other.Id()), nullptr);
    std::vector<std::pair<HWND, RecordedMessage>> expected;
    for (uint32_t id : ids) {
        if (id == GetCurrentProcessId())
            expected.push_back({ownMain, {WM_INSTANCE_ADDED, 0, kNewcomer}});
    }
    ASSERT_EQ(expected.size(), 2u);

    ASSERT_TRUE(manager.RegisterProcess(kNewcomer));
    EXPECT_EQ(TakePosted(WM_INSTANCE_ADDED), expected);
    EXPECT_EQ(WaitForRecordedCount(record, {WM_INSTANCE_ADDED, 0, kNewcomer}, 2), 2u)
        << "the product is listed twice";

    ASSERT_TRUE(manager.UnregisterProcess(kNewcomer));
    for (auto& post : expected) post.second.message = WM_INSTANCE_REMOVED;
    EXPECT_EQ(TakePosted(WM_INSTANCE_REMOVED), expected);
    EXPECT_EQ(WaitForRecordedCount(record, {WM_INSTANCE_REMOVED, 0, kNewcomer}, 2), 2u);

    // Nothing more arrives later: a message posted now comes after any other.
    PostMessageA(ReferenceMainWindow(product.Id()), WM_INSTANCE_ADDED, 0, kStaleId);
    ASSERT_EQ(WaitForRecordedCount(record, {WM_INSTANCE_ADDED, 0, kStaleId}, 1), 1u);
    auto messages = ReadRecord(record);
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         RecordedMessage{WM_INSTANCE_ADDED, 0, kNewcomer}),
              2);
}

}  // namespace
}  // namespace qs::test
