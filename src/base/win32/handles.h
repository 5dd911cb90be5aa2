// Owners for the handles of the Win32 API: each closes its handle when it goes
// out of scope, so no operation leaves a handle open behind it.
#pragma once

#include <windows.h>

#include <utility>

namespace qs {

// An owner that can be moved but not copied, so that one object closes the handle. Traits supplies
// the handle's type, the value that stands for no handle, and the call that closes it.
template <typename Traits>
class Unique {
  public:
    using Type = typename Traits::Type;

    Unique() = default;
    explicit Unique(Type value) : value_(value) {}
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : value_(other.Release()) {}
    Unique& operator=(Unique&& other) noexcept {
        // The other object gives its handle up before this one closes its old handle.
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ~Unique() { Reset(); }

    Type Get() const { return value_; }
    explicit operator bool() const { return value_ != Traits::Invalid(); }

    // The caller has to close what it gets; this object is left empty and closes nothing later.
    Type Release() { return std::exchange(value_, Traits::Invalid()); }
    // The value must not be the handle already held, which would be closed while still stored.
    void Reset(Type value = Traits::Invalid()) {
        Type old = std::exchange(value_, value);
        if (old != Traits::Invalid()) Traits::Close(old);
    }

  private:
    Type value_ = Traits::Invalid();
};

// Not for CreateFile's result: INVALID_HANDLE_VALUE is not null, so a failed open would test as
// true here.
struct KernelHandleTraits {  // processes, threads, events, mutexes, mappings
    using Type = HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { CloseHandle(h); }
};
struct FileHandleTraits {  // CreateFile reports failure as INVALID_HANDLE_VALUE
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { CloseHandle(h); }
};
struct FindHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { FindClose(h); }
};
struct RegKeyTraits {
    using Type = HKEY;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { RegCloseKey(h); }
};
// Holds the address that MapViewOfFile returned, since unmapping needs the start of the view.
struct ViewTraits {
    using Type = void*;
    static Type Invalid() { return nullptr; }
    static void Close(Type p) { UnmapViewOfFile(p); }
};
// FreeLibrary gives back one reference, so the module must come from a call that added one, such
// as LoadLibrary, not from a plain GetModuleHandle.
struct LibraryTraits {
    using Type = HMODULE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { FreeLibrary(h); }
};

using UniqueHandle = Unique<KernelHandleTraits>;
using UniqueFile = Unique<FileHandleTraits>;
using UniqueFind = Unique<FindHandleTraits>;
using UniqueKey = Unique<RegKeyTraits>;
using UniqueView = Unique<ViewTraits>;
using UniqueLibrary = Unique<LibraryTraits>;

}  // namespace qs
