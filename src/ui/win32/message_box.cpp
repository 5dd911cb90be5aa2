#include "ui/win32/message_box.h"

#include "base/core/string_ids.h"
#include "base/win32/effects.h"
#include "ui/win32/string_table.h"

namespace qs {
namespace {

int Show(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    if (const auto& answer = CurrentEffects().messageBox)
        return answer(MessageBoxRequest{text, caption, type});
    return MessageBoxA(owner, text.c_str(), caption.c_str(), type);
}

}  // namespace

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
