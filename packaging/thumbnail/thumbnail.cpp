// The demo package's 64-bit-only file: a small DLL standing in for the
// product's thumbnail shell extension. It does nothing.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

extern "C" __declspec(dllexport) int QsThumbnailVersion() {
    return 630;
}
