// COM for the shell's objects and dialogs, and the interfaces it hands out.
#pragma once

#include <objbase.h>

namespace qs {

// Starts COM on the calling thread, single-threaded as the shell's objects and
// dialogs want it, the first time the thread asks; it is never stopped: the
// program's one thread keeps it until the process ends, so no object the shell
// handed out can outlive it. False when COM cannot be had on this thread.
inline bool StartCom() {
    thread_local const bool started =
        SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    return started;
}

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
