// COM on the calling thread for the life of the object, and the interfaces it
// hands out.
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

// Releases a COM interface when it goes out of scope.
template <typename Interface>
class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p_ != nullptr) p_->Release();
    }
    Interface* operator->() const { return p_; }
    Interface* Get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For a call that hands out the interface; the pointer must be empty.
    Interface** Put() { return &p_; }
    void** Out() { return reinterpret_cast<void**>(&p_); }

  private:
    Interface* p_ = nullptr;
};

}  // namespace qs
