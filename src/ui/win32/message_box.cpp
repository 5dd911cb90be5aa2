#include "ui/win32/message_box.h"

#include "base/core/string_ids.h"
#include "base/win32/effects.h"
#include "ui/win32/string_table.h"

namespace qs {
namespace {

bool g_nobodyToAnswer = false;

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
    if (const auto& answer = CurrentEffects().messageBox)
        return answer(MessageBoxRequest{text, caption, type});
    return MessageBoxA(owner, text.c_str(), caption.c_str(), type);
}

}  // namespace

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
