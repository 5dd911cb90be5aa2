#include "ui/win32/answering.h"

#include <windows.h>

#include "base/win32/handles.h"

namespace qs {
namespace {

DWORD WINAPI RunWork(void* parameter) {
    // No C++ exception may end the thread: the work is simply over.
    try {
        (*static_cast<const std::function<void()>*>(parameter))();
    } catch (...) {
    }
    return 0;
}

// A key or a click in a window's client area, which is not acted on while the
// work runs. The mouse moving is no input to act on (the window shows its
// cursor for it), and the non-client area is the system's: a window is moved
// by its caption, and its close box and system menu come to the window as
// commands, which it may refuse.
bool IsPersonsInput(const MSG& message) {
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) return true;
    return message.message > WM_MOUSEMOVE && message.message <= WM_MOUSELAST;
}

}  // namespace

void RunWhileAnswering(const std::function<void()>& work) {
    UniqueHandle thread(
        CreateThread(nullptr, 0, RunWork, const_cast<std::function<void()>*>(&work), 0, nullptr));
    if (!thread) {
        work();
        return;
    }
    HANDLE done = thread.Get();
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0) break;
        if (woken != WAIT_OBJECT_0 + 1) {
            // Nothing to wait with: the work is waited for as it is.
            WaitForSingleObject(done, INFINITE);
            break;
        }
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Meant for the loop that runs the windows: it gets it back
                // once the work is done.
                quit = true;
                quitCode = message.wParam;
                continue;
            }
            if (IsPersonsInput(message)) continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

}  // namespace qs
