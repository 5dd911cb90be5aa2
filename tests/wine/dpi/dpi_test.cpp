// The wizard at the display scaling of this prefix (Wine's LogPixels): every
// text fits its control and the side picture fills its frame, on every page;
// and a move to a monitor of another DPI (WM_DPICHANGED, which Wine never
// sends, since it has one display) lays it out again. (Whether the texts fit
// after such a move is not asked here: Wine draws a font at another DPI than
// the system's a pixel off its own, which Windows does not.) tests/wine/dpi/run_at_dpi
// runs this program in a prefix of its own for each scaling.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/win32/setup_globals.h"
#include "ui/win32/dpi_layout.h"
#include "wizard/core/wizard_ids.h"
#include "wizard/wizard_harness.h"

namespace qs::test {
namespace {

// Wine's fonts are not Windows': a text must leave this many pixels free.
constexpr int kSpare = 2;

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The text's extent in the control's own font: on one line, or wrapped at
// `width`.
RECT Measure(HWND control, const std::string& text, UINT flags, int width) {
    RECT r = {0, 0, width, 0};
    HDC dc = GetDC(control);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
    DrawTextA(dc, text.c_str(), -1, &r, flags | DT_CALCRECT | DT_EXPANDTABS);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return r;
}

// What does not fit among the visible static texts and buttons of the dialog:
// word-wrapped statics at their width, buttons on one line inside their
// edges, check boxes and radio buttons beside their box (wrapped when they
// are multi-line). Statics that end in an ellipsis are cut to fit by design.
std::vector<std::string> Misfits(HWND dialog) {
    std::vector<std::string> misfits;
    const int box = GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) * 2;
    const int edges = GetSystemMetrics(SM_CXEDGE) * 2;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        const std::string text = Text(c);
        if (!IsWindowVisible(c) || text.empty() || GetDlgCtrlID(c) == IDC_PLACING) continue;
        const auto style = static_cast<DWORD>(GetWindowLongPtrA(c, GWL_STYLE));
        RECT client;
        GetClientRect(c, &client);
        const int width = client.right, height = client.bottom;
        const UINT prefix = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
        RECT need = {};
        int roomX = width - kSpare, roomY = height - kSpare;
        const std::string kind = ClassOf(c);
        if (kind == "Static") {
            const DWORD type = style & SS_TYPEMASK;
            if ((type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT) ||
                (style & SS_ELLIPSISMASK) != 0)
                continue;
            need = Measure(c, text, DT_WORDBREAK | prefix, roomX);
        } else if (kind == "Button") {
            const DWORD type = style & BS_TYPEMASK;
            if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
                roomX -= edges;
                roomY -= edges;
                need = Measure(c, text, DT_SINGLELINE, roomX);
            } else if (type == BS_GROUPBOX) {
                roomX -= edges * 2;
                need = Measure(c, text, DT_SINGLELINE, roomX);
                roomY = need.bottom;  // drawn across the top edge
            } else {
                roomX -= box;
                need = Measure(c, text, (style & BS_MULTILINE) != 0 ? DT_WORDBREAK : DT_SINGLELINE,
                               roomX);
            }
        } else {
            continue;
        }
        if (need.right > roomX || need.bottom > roomY) {
            misfits.push_back("\"" + text + "\" needs " + std::to_string(need.right) + " x " +
                              std::to_string(need.bottom) + ", has " + std::to_string(roomX) +
                              " x " + std::to_string(roomY));
        }
    }
    return misfits;
}

// The side picture's bitmap against its frame.
std::string PictureAgainstFrame(HWND picture) {
    auto bitmap = reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info = {};
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof info, &info) == 0) return "no bitmap";
    RECT frame;
    GetClientRect(picture, &frame);
    if (std::abs(info.bmWidth - frame.right) <= kSpare &&
        std::abs(info.bmHeight - frame.bottom) <= kSpare)
        return "";
    return "a bitmap of " + std::to_string(info.bmWidth) + " x " + std::to_string(info.bmHeight) +
           " in a frame of " + std::to_string(frame.right) + " x " + std::to_string(frame.bottom);
}

class DpiTest : public WizardTest {
  protected:
    // Every text of the frame and its page fits, and the picture fills its
    // frame when it shows.
    void ExpectAllFits(const std::string& where) {
        SCOPED_TRACE(where + " at " + std::to_string(WindowDpi(Frame())) + " DPI");
        for (HWND dialog : {Frame(), Page()}) {
            if (dialog == nullptr) continue;
            for (const std::string& misfit : Misfits(dialog)) ADD_FAILURE() << misfit;
        }
        if (Visible(FrameItem(IDC_PICTURE))) {
            EXPECT_EQ(PictureAgainstFrame(FrameItem(IDC_PICTURE)), "");
        }
    }
};

TEST_F(DpiTest, EveryTextFitsAndThePictureFillsItsFrameOnEveryPage) {
    std::vector<std::string> duringInstall;
    installProcedure_ = [&] {
        for (HWND dialog : {Frame(), Page()}) {
            for (const std::string& misfit : Misfits(dialog)) duringInstall.push_back(misfit);
        }
    };
    WriteFile(packageFolder_ + "\\agreement.txt", "Terms\r\n");
    Start();
    for (const char* page : {"welcome", "agreement", "folder", "group", "ready"}) {
        ASSERT_EQ(PageName(), page);
        ExpectAllFits(page);
        Click(IDOK);
    }
    EXPECT_EQ(duringInstall, std::vector<std::string>{}) << "while installing";
    ASSERT_EQ(Text(FrameItem(IDOK)), "&Finish >");
    ExpectAllFits("finished");
}

// What Windows sends when the frame moves to a monitor of another scale: the
// new DPI and the rectangle it suggests. The frame takes the place, lays out
// its controls and its page in dialog units of the font made for that DPI,
// and makes the picture for its new frame; back on the first monitor it is as
// it was.
TEST_F(DpiTest, AMoveToAMonitorOfAnotherDpiLaysTheWizardOutAgain) {
    Start();
    for (int i = 0; i < 2; ++i) Click(IDOK);
    ASSERT_EQ(PageName(), "folder");
    const UINT first = WindowDpi(Frame());
    const UINT other = first >= 168 ? 96 : first * 3 / 2;
    RECT before, browseBefore;
    GetWindowRect(Frame(), &before);
    GetWindowRect(PageItem(IDC_BROWSE), &browseBefore);

    RECT suggested = {before.left + 10, before.top + 20,
                      before.left + 10 + MulDiv(before.right - before.left, other, first),
                      before.top + 20 + MulDiv(before.bottom - before.top, other, first)};
    SendMessageA(Frame(), WM_DPICHANGED, MAKEWPARAM(other, other),
                 reinterpret_cast<LPARAM>(&suggested));

    // The units of the font that the controls have now.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(PageItem(IDC_BROWSE), WM_GETFONT, 0, 0));
    const BaseUnits units = BaseUnitsOf(font);
    RECT client, after;
    GetClientRect(Frame(), &client);
    GetWindowRect(Frame(), &after);
    const Rect frame = ToPixels({0, 0, 318, 204}, units);  // the frame's template
    EXPECT_EQ(client.right, frame.width);
    EXPECT_EQ(client.bottom, frame.height);
    EXPECT_EQ(after.left, suggested.left);
    EXPECT_EQ(after.top, suggested.top);
    // Browse (134,141, 71 x 16 on the page) in the new units.
    RECT browse;
    GetClientRect(PageItem(IDC_BROWSE), &browse);
    EXPECT_EQ(browse.right, ToPixels({134, 141, 71, 16}, units).width);
    EXPECT_EQ(browse.bottom, ToPixels({134, 141, 71, 16}, units).height);
    LOGFONTA shown = {};
    GetObjectA(font, sizeof shown, &shown);
    EXPECT_EQ(shown.lfHeight, FontHeightAt(8, static_cast<int>(other)));
    EXPECT_EQ(PictureAgainstFrame(FrameItem(IDC_PICTURE)), "");

    // A page made after the move is made for the new DPI too.
    Click(IDOK);
    ASSERT_EQ(PageName(), "group");
    GetClientRect(Page(), &client);
    EXPECT_EQ(client.right, ToPixels({0, 0, 217, 163}, units).width);
    EXPECT_EQ(client.bottom, ToPixels({0, 0, 217, 163}, units).height);
    Click(IDC_BACK);

    RECT back = {before.left, before.top, before.right, before.bottom};
    SendMessageA(Frame(), WM_DPICHANGED, MAKEWPARAM(first, first), reinterpret_cast<LPARAM>(&back));
    RECT again, browseAgain;
    GetWindowRect(Frame(), &again);
    GetWindowRect(PageItem(IDC_BROWSE), &browseAgain);
    EXPECT_TRUE(EqualRect(&again, &before));
    EXPECT_TRUE(EqualRect(&browseAgain, &browseBefore));
    ExpectAllFits("back at " + std::to_string(first) + " DPI");
}

}  // namespace
}  // namespace qs::test
