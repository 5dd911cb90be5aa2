#include "ui/win32/message_box.h"

#include <atomic>
#include <functional>

#include "base/core/string_ids.h"
#include "base/win32/effects.h"
#include "ui/win32/string_table.h"

namespace qs {
namespace {

bool g_nobodyToAnswer = false;

// The window whose thread shows the boxes of other threads, and a window of
// that thread that runs them there.
struct BoxHost {
    HWND owner = nullptr;
    HWND runner = nullptr;
    DWORD thread = 0;
};
std::atomic<const BoxHost*> g_boxHost{nullptr};

constexpr char kRunnerClass[] = "QsBoxRunner";
// Sent to the runner: run the function that lParam points to.
constexpr UINT kRunHere = WM_APP + 1;

LRESULT CALLBACK RunnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunHere) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The answer that changes nothing: OK where that is the only button, else No or
// Cancel.
int NoAnswer(UINT type) {
    // The mask drops the icon and default-button bits, so MB_YESNO | MB_ICONEXCLAMATION counts as
    // MB_YESNO and gives IDNO. The types left to the default have a Cancel button.
    switch (type & MB_TYPEMASK) {
        case MB_OK:
            return IDOK;
        case MB_YESNO:
            return IDNO;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        default:
            return IDCANCEL;
    }
}

int Show(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    if (g_nobodyToAnswer) return NoAnswer(type);
    const BoxHost* host = g_boxHost.load();
    if (host != nullptr && host->thread != GetCurrentThreadId()) {
        // This thread waits meanwhile; the window's thread goes on answering.
        int answer = NoAnswer(type);
        const std::function<void()> show = [&] { answer = Show(host->owner, text, caption, type); };
        SendMessageA(host->runner, kRunHere, 0, reinterpret_cast<LPARAM>(&show));
        return answer;
    }
    if (const auto& answer = CurrentEffects().messageBox)
        return answer(MessageBoxRequest{text, caption, type, owner});
    return MessageBoxA(owner, text.c_str(), caption.c_str(), type);
}

}  // namespace

BoxesOwnedBy::BoxesOwnedBy(HWND owner) {
    static const bool registered = [] {
        WNDCLASSA runner = {};
        runner.lpfnWndProc = RunnerProc;
        runner.hInstance = GetModuleHandleA(nullptr);
        runner.lpszClassName = kRunnerClass;
        return RegisterClassA(&runner) != 0;
    }();
    HWND runner = registered ? CreateWindowExA(0, kRunnerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                               nullptr, GetModuleHandleA(nullptr), nullptr)
                             : nullptr;
    // Without its window, a box of another thread is shown by that thread, as
    // before.
    if (runner != nullptr) g_boxHost = new BoxHost{owner, runner, GetCurrentThreadId()};
}

BoxesOwnedBy::~BoxesOwnedBy() {
    const BoxHost* host = g_boxHost.exchange(nullptr);
    if (host == nullptr) return;
    DestroyWindow(host->runner);
    delete host;
}

void SetNobodyToAnswer(bool nobody) {
    g_nobodyToAnswer = nobody;
}

int ShowSystemMessageBox(const std::string& text, const std::string& caption, UINT type) {
    return Show(nullptr, text, caption, type);
}

int ShowStartupMessageBox(const std::string& text, UINT type) {
    return ShowSystemMessageBox(text, LoadResString(IDS_SETUP_CAPTION, kStartupCaptionCapacity),
                                type);
}

std::string LoadStartupText(UINT id) {
    return LoadResString(id, kStartupMessageCapacity);
}

int AfxMessageBox(const std::string& text, UINT type) {
    return Show(GetActiveWindow(), text, LoadResString(IDS_APP_TITLE), type);
}

int AfxMessageBox(UINT stringId, UINT type) {
    return AfxMessageBox(LoadResString(stringId), type);
}

}  // namespace qs
