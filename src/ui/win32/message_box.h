// Every message box of the program is shown from here, so that the tests can
// answer them (base/win32/effects.h).
#pragma once

#include <windows.h>

#include <string>

namespace qs {

// Whether anybody is there to answer. In a quiet run nobody is: from then on no
// box is shown, and each returns at once the answer that changes nothing (OK
// where that is the only button, else No or Cancel).
void SetNobodyToAnswer(bool nobody);

// The plain system message box, with the caption given.
int ShowSystemMessageBox(const std::string& text, const std::string& caption, UINT type);

// Start-up's own questions, asked before any window of the program exists: the
// plain system message box captioned with string 2. Their texts are loaded
// into fixed buffers of these many characters, as start-up has always loaded
// them (the last one holds the terminating zero).
constexpr size_t kStartupCaptionCapacity = 128;
constexpr size_t kStartupMessageCapacity = 256;
int ShowStartupMessageBox(const std::string& text, UINT type);
// A text of the string table as start-up loads it.
std::string LoadStartupText(UINT id);

// While work runs on a thread of its own (RunWhileAnswering), the boxes it
// shows are shown by the thread of this window, owned by the window: modal to
// it, as a box of its own would be, and answered in the loop that also keeps
// the window answering. Made and ended on the window's thread; one at a time.
class BoxesOwnedBy {
  public:
    explicit BoxesOwnedBy(HWND owner);
    ~BoxesOwnedBy();
    BoxesOwnedBy(const BoxesOwnedBy&) = delete;
    BoxesOwnedBy& operator=(const BoxesOwnedBy&) = delete;
};

// The framework's message box: captioned with the application title (string
// 57344), owned by the window the user is working in.
int AfxMessageBox(const std::string& text, UINT type);
int AfxMessageBox(UINT stringId, UINT type);

}  // namespace qs
