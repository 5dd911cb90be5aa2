// Every message box of the program is shown from here, so that the tests can
// answer them (base/win32/effects.h).
#pragma once

#include <windows.h>

#include <string>

namespace qs {

// The plain system message box, with the caption given.
int ShowSystemMessageBox(const std::string& text, const std::string& caption, UINT type);

// The framework's message box: captioned with the application title (string
// 57344), owned by the window the user is working in.
int AfxMessageBox(const std::string& text, UINT type);
int AfxMessageBox(UINT stringId, UINT type);

}  // namespace qs
