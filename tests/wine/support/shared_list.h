// Direct access to the shared running-instance list, as a peer would have it,
// for tests that look at or prepare its bytes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/win32/handles.h"
#include "instances/core/instance_table.h"

namespace qs::test {

class SharedList {
  public:
    // Opens the list when some process holds it; Open() tells.
    SharedList();
    // Creates the list when nobody holds it yet, without initialising it: the
    // test then plays the peer that made it.
    static SharedList Create();

    bool Open() const { return static_cast<bool>(mapping_); }

    // The list's bytes, read under its mutex.
    std::vector<uint8_t> Bytes() const;
    std::vector<uint32_t> Entries() const;
    // Changes the list under its mutex, as a peer would.
    void Change(const std::function<void(InstanceTable&)>& change);
    // Writes one byte of the list region under its mutex, as a faulty peer might.
    void Poke(size_t offset, uint8_t value);

  private:
    explicit SharedList(HANDLE mapping);
    UniqueHandle mapping_;
    UniqueHandle mutex_;
};

// Whether some process holds the list at all.
bool SharedListExists();

}  // namespace qs::test
