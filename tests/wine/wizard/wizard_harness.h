// The wizard frame, run as the program runs it (a modal dialog with the
// system's message loop) on a thread of its own, and driven from the test's
// thread through its windows: buttons are clicked, keys go through the
// dialog manager, texts and states are read back from the controls.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/win32/effects.h"
#include "support/registry_sandbox.h"
#include "support/wine_test.h"
#include "wizard/win32/setup_dlg.h"

namespace qs::test {

// What the frame looked like while the install procedure ran.
struct DuringInstall {
    bool backEnabled = true;
    bool nextEnabled = true;
    bool cancelEnabled = true;
    bool pleaseWaitShown = false;
    bool readyTextsShown = true;
    bool waitCursor = false;
    bool painted = false;       // nothing of the page or the buttons waits to be painted
    bool onFrameThread = true;  // the procedure ran on the frame's thread
    bool answered = false;      // the frame answered a message meanwhile
};

class WizardTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the frame and waits until it shows.
    void Start();
    // Waits for the end of the modal run; its result, or nothing when the
    // frame is still open.
    std::optional<INT_PTR> WaitForEnd();
    bool Ended() const { return ended_; }

    HWND Frame() const { return frameWindow_; }
    HWND FrameItem(int id) const { return GetDlgItem(frameWindow_, id); }
    // The page shown now; null when there is none.
    HWND Page() const;
    HWND PageItem(int id) const { return GetDlgItem(Page(), id); }
    // Which page: "welcome", "agreement", "folder", "group", "ready" or "".
    std::string PageName() const;
    int Step();  // the frame's m_nPage, read after a round trip through its thread

    // A person's click on a visible, enabled button of the frame or the page.
    void Click(int id);
    void ClickPage(int id);
    // A key pressed where the focus is; then waits until `done` holds.
    void Press(UINT key, const std::function<bool()>& done);
    HWND Focus() const;  // the wizard thread's focus
    void SetPageText(int id, const std::string& text);
    void SetPageCheck(int id, bool checked);

    // The message boxes shown so far, and the answers to give, in turn
    // (IDNO when none is left).
    std::vector<MessageBoxRequest> Shown();
    // The thread that showed each of them.
    std::vector<DWORD> ShownOnThreads();
    DWORD FrameThread() const { return threadId_; }
    void Answer(int answer);

    // What the install procedure does instead of installing, on the thread it
    // runs on: by default it notes how the frame looked (duringInstall_).
    std::function<void()> installProcedure_;
    // The shell's folder browser, on the wizard's thread; without it, Browse
    // is cancelled.
    std::function<PIDLIST_ABSOLUTE(BROWSEINFOA*)> folderBrowser_;

    std::string packageFolder_;  // the source folder, and the current folder
    std::optional<CSetupDlg> frame_;
    int installs_ = 0;
    DuringInstall duringInstall_;

  private:
    void NoteFrameDuringInstall();

    ScratchFolder package_;
    std::optional<EffectsForTesting> effects_;
    std::string previousFolder_;
    std::thread thread_;
    std::atomic<DWORD> threadId_{0};
    std::atomic<bool> ended_{false};
    INT_PTR result_ = 0;
    HWND frameWindow_ = nullptr;
    std::mutex mutex_;
    std::vector<MessageBoxRequest> shown_;
    std::vector<DWORD> shownOnThreads_;
    std::deque<int> answers_;
};

std::string Text(HWND window);
bool Visible(HWND window);
bool Enabled(HWND window);
// A window's top-left corner in the client area of its parent.
POINT PlaceInParent(HWND window);

}  // namespace qs::test
