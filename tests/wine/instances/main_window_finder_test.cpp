// FindMainWindows over real windows of several processes: for each listed ID
// the window that a close request or a list change is posted to, and
// registration posting to those windows.
#include "instances/win32/main_window_finder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "instances/win32/instance_manager.h"
#include "support/shared_list.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

// A found window as a person tells it apart: its title, and whether it belongs
// to the process it was found for.
std::string Described(HWND window, uint32_t id) {
    if (window == nullptr) return "none";
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return std::string(title) + (owner == id ? "" : " (of another process)");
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
        newer_ = Make("Quillshot 6 - newer", 0, nullptr);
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
    // The window that the search meets first of the two it may choose.
    HWND Newer() const { return newer_; }

  private:
    HWND Make(const char* title, DWORD exStyle, HWND owner) {
        windows_.push_back(CreateWindowExA(exStyle, "MainWindowFinderTest", title, WS_POPUP, 0, 0,
                                           10, 10, owner, nullptr, GetModuleHandleA(nullptr),
                                           nullptr));
        return windows_.back();
    }
    std::vector<HWND> windows_;
    HWND newer_ = nullptr;
};

// IDs that no process has (Wine and Windows hand out multiples of four).
constexpr uint32_t kStaleId = 4000001;
constexpr uint32_t kNewcomer = 4000005;

TEST(FindMainWindows, FindsTheFirstUnownedWindowTitledQuillshotOfEveryListedProcess) {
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
    std::vector<std::string> described;
    for (size_t slot = 0; slot < ids.size(); ++slot)
        described.push_back(Described(found[slot], ids[slot]));
    EXPECT_EQ(described,
              (std::vector<std::string>{"Quillshot 6 - holiday.png", "Quillshot 6 - newer", "none",
                                        "none", "Quillshot", "Quillshot 6 - newer", "none",
                                        "Quillshot 6 - holiday.png", "none"}));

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
    size_t count = 0;
    (void)WaitUntil([&] {
        auto messages = ReadRecord(record);
        count = std::count(messages.begin(), messages.end(), message);
        return count >= expected;
    });
    return count;
}

TEST(FindMainWindows, RegistrationPostsToTheMainWindowOfEveryListedProcess) {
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
    (void)TakePosted(WM_INSTANCE_ADDED);  // this process's own joining

    // This process is listed twice: its main window gets the message twice.
    std::vector<std::pair<HWND, RecordedMessage>> expected = {
        {own.Newer(), {WM_INSTANCE_ADDED, 0, kNewcomer}},
        {own.Newer(), {WM_INSTANCE_ADDED, 0, kNewcomer}}};

    ASSERT_TRUE(manager.RegisterProcess(kNewcomer));
    EXPECT_EQ(TakePosted(WM_INSTANCE_ADDED), expected);
    EXPECT_EQ(WaitForRecordedCount(record, {WM_INSTANCE_ADDED, 0, kNewcomer}, 2), 2u)
        << "the product is listed twice";

    ASSERT_TRUE(manager.UnregisterProcess(kNewcomer));
    for (auto& post : expected) post.second.message = WM_INSTANCE_REMOVED;
    EXPECT_EQ(TakePosted(WM_INSTANCE_REMOVED), expected);
    EXPECT_EQ(WaitForRecordedCount(record, {WM_INSTANCE_REMOVED, 0, kNewcomer}, 2), 2u);

    // Nothing more arrives later: a message posted now comes after any other.
    PostMessageA(FindWindowA(nullptr, "Quillshot 6 - a.png"), WM_INSTANCE_ADDED, 0, kStaleId);
    ASSERT_EQ(WaitForRecordedCount(record, {WM_INSTANCE_ADDED, 0, kStaleId}, 1), 1u);
    auto messages = ReadRecord(record);
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         RecordedMessage{WM_INSTANCE_ADDED, 0, kNewcomer}),
              2);
}

}  // namespace
}  // namespace qs::test
