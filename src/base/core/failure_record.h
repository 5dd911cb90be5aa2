// What an installation could not do. Nothing stops at a failure; this is how
// the installation can still say at its end whether it is complete, and what
// went wrong first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

class FailureRecord {
  public:
    // One thing that could not be done: the file (or shortcut, or registry
    // value) and the system's error code. The first one is kept for the report:
    // later failures are often its consequences (a full disk fails every file
    // after the first).
    void Note(std::string_view path, uint32_t error) {
        if (count_++ == 0) {
            firstPath_ = path;
            firstError_ = error;
        }
    }

    bool Empty() const { return count_ == 0; }
    int Count() const { return count_; }
    const std::string& FirstPath() const { return firstPath_; }
    uint32_t FirstError() const { return firstError_; }

  private:
    std::string firstPath_;
    uint32_t firstError_ = 0;
    int count_ = 0;
};

}  // namespace qs
