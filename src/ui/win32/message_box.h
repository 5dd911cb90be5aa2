// Every message box of the program is shown from here, so that the tests can
// answer them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace qs {

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    UINT type = 0;  // MB_ buttons, icon and default button
};

// The plain system message box, with the caption given.
int ShowSystemMessageBox(const std::string& text, const std::string& caption, UINT type);

// The framework's message box: captioned with the application title (string
// 57344), owned by the window the user is working in.
int AfxMessageBox(const std::string& text, UINT type);
int AfxMessageBox(UINT stringId, UINT type);

// Tests answer the program's questions through this handler instead of the
// screen; an empty handler restores the real message boxes.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxHandlerForTesting(MessageBoxHandler handler);

}  // namespace qs
