// The application object: the one object whose start-up operation is the
// program. When that operation returns, the process ends with the exit status
// it returned.
#pragma once

#include <windows.h>

namespace qs {

class CWinApp {
  public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The program's own start-up; its result is the process's exit status.
    virtual int InitInstance() = 0;

    // Runs the start-up operation; the result is the process's exit status.
    int Run();

    // The window the user works in while the wizard runs.
    HWND m_hMainWnd = nullptr;
};

CWinApp* AfxGetApp();

}  // namespace qs
