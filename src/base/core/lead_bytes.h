// Which bytes of a code page begin a character of two bytes. In the double-byte
// ANSI code pages of Windows (932 Japanese, 936 and 950 Chinese, 949 Korean) a
// lead byte and the byte after it are one character, and that second byte can
// be a backslash: "機能" is 8B 40 94 5C in code page 932. A rule that looks for
// a separator must therefore step over whole characters, and cannot say what
// ends a path by its last byte; every such rule takes the code page's lead bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace qs {

class LeadBytes {
  public:
    // A code page of single bytes, where every byte is a character of its own.
    // There is no default: a rule that looks at characters must be told which.
    static LeadBytes SingleByte() { return LeadBytes(); }

    // UTF-8 (code page 65001): no byte of a character of several bytes is that
    // of an ASCII character, so the rules that look for separators, dots and
    // letters read it byte by byte, as a code page of single bytes. Only the
    // length of a path counts differently: Windows counts it in UTF-16 units.
    static LeadBytes Utf8() {
        LeadBytes table;
        table.utf8_ = true;
        return table;
    }
    bool IsUtf8() const { return utf8_; }

    // The lead bytes are those for which `isLead` says so; it is asked once for
    // each byte value.
    template <typename Predicate>
    static LeadBytes Where(Predicate isLead) {
        LeadBytes table;
        for (unsigned value = 0; value < 256; ++value) {
            if (isLead(static_cast<unsigned char>(value))) table.Set(value);
        }
        return table;
    }

    // Lead bytes given as ranges, both ends included: {{0x81, 0x9F}, {0xE0, 0xFC}}
    // for code page 932.
    struct Range {
        unsigned char first;
        unsigned char last;
    };
    static LeadBytes FromRanges(std::initializer_list<Range> ranges);

    bool IsLead(char byte) const {
        const auto value = static_cast<unsigned char>(byte);
        return (bits_[value / 32] >> (value % 32) & 1u) != 0;
    }

    // The position after the character that begins at `position`: two bytes on
    // for a lead byte that has a byte after it, else one. A lead byte at the very
    // end (a cut text) is a character of its own.
    size_t Next(std::string_view text, size_t position) const {
        return IsLead(text[position]) && position + 1 < text.size() ? position + 2 : position + 1;
    }

  private:
    LeadBytes() = default;
    void Set(unsigned value) { bits_[value / 32] |= 1u << (value % 32); }

    uint32_t bits_[8] = {};
    bool utf8_ = false;
};

}  // namespace qs
