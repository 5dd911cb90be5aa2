/*
 * Keeps the application object constructed last for AfxGetApp, which returns null once that object
 * is gone.
 */
#include "ui/win32/win_app.h"

namespace qs {
namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp() {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

int CWinApp::Run() {
    return InitInstance();
}

CWinApp* AfxGetApp() {
    return g_app;
}

}  // namespace qs
