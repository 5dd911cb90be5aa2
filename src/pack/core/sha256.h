// SHA-256 (FIPS 180-4), for the digest that package managers check a
// downloaded single file by.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qs {

class Sha256 {
  public:
    Sha256();
    // Carries the digest on over more bytes.
    void Add(const void* data, size_t size);
    // The digest of everything added, as 64 upper-case hexadecimal digits.
    // The object is spent afterwards.
    std::string HexDigest();

  private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> block_{};
    size_t filled_ = 0;
    uint64_t length_ = 0;  // bytes added
};

}  // namespace qs
