// COM on the calling thread for the life of the object.
#pragma once

#include <objbase.h>

namespace qs {

// Initialises COM on this thread in the given mode; the destructor undoes only
// what the constructor did, so a thread that had COM already keeps it as it was.
class ComScope {
  public:
    explicit ComScope(DWORD mode) : initialized_(SUCCEEDED(CoInitializeEx(nullptr, mode))) {}
    ~ComScope() {
        if (initialized_) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool initialized_;
};

}  // namespace qs
