#include "setup/win32/desktop_shell.h"

#include <windows.h>
#include <exdisp.h>
#include <oleauto.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include "base/win32/com.h"

namespace qs {
namespace {

// A VARIANT that clears what it holds when it goes out of scope.
class Variant {
  public:
    Variant() { VariantInit(&value_); }
    explicit Variant(const std::string& text) : Variant() {
        int length =
            MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(length));
        if (wide == nullptr) return;
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide, length);
        value_.vt = VT_BSTR;
        value_.bstrVal = wide;
    }
    explicit Variant(int number) : Variant() {
        value_.vt = VT_I4;
        value_.lVal = number;
    }
    ~Variant() { VariantClear(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT& Get() { return value_; }
    // The text as a BSTR, or null when this holds none.
    BSTR Text() const { return value_.vt == VT_BSTR ? value_.bstrVal : nullptr; }

  private:
    VARIANT value_;
};

// The desktop's IShellDispatch2: from the shell's windows, the desktop, its
// browser, its active view, and the view's automation object.
bool DesktopShellDispatch(ComPtr<IShellDispatch2>& shell) {
    // The list of shell windows is served by the shell's process. Taken from
    // this process it would run the request here, with this token.
    ComPtr<IShellWindows> windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                windows.Out()))) {
        return false;
    }
    Variant desktop(static_cast<int>(CSIDL_DESKTOP));
    Variant none;
    long window = 0;
    ComPtr<IDispatch> desktopDispatch;
    if (windows->FindWindowSW(&desktop.Get(), &none.Get(), SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                              desktopDispatch.Put()) != S_OK ||
        !desktopDispatch) {
        return false;
    }
    ComPtr<IServiceProvider> services;
    ComPtr<IShellBrowser> browser;
    ComPtr<IShellView> view;
    ComPtr<IDispatch> background;
    ComPtr<IShellFolderViewDual> folderView;
    ComPtr<IDispatch> application;
    return SUCCEEDED(desktopDispatch->QueryInterface(IID_IServiceProvider, services.Out())) &&
           SUCCEEDED(
               services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.Out())) &&
           SUCCEEDED(browser->QueryActiveShellView(view.Put())) && view &&
           SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.Out())) &&
           SUCCEEDED(background->QueryInterface(IID_IShellFolderViewDual, folderView.Out())) &&
           SUCCEEDED(folderView->get_Application(application.Put())) && application &&
           SUCCEEDED(application->QueryInterface(IID_IShellDispatch2, shell.Out()));
}

}  // namespace

bool ShellExecuteAsUser(const std::string& file, const std::string& parameters,
                        const std::string& folder) {
    // The shell's objects are apartment-threaded, as is this program's one thread.
    (void)StartCom();
    ComPtr<IShellDispatch2> shell;
    if (!DesktopShellDispatch(shell)) return false;
    Variant target(file);
    if (target.Text() == nullptr) return false;
    Variant arguments(parameters);
    Variant directory(folder);
    Variant verb(std::string("open"));
    Variant show(SW_SHOWNORMAL);
    return SUCCEEDED(shell->ShellExecute(target.Text(), arguments.Get(), directory.Get(),
                                         verb.Get(), show.Get()));
}

}  // namespace qs
