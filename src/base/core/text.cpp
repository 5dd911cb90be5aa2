#include "base/core/text.h"

namespace qs {

char AsciiToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = AsciiToLower(c);
    return lower;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiToLower(a[i]) != AsciiToLower(b[i])) return false;
    }
    return true;
}

std::string AsciiLower(std::string_view text, const LeadBytes& leadBytes) {
    std::string lower(text);
    for (size_t i = 0; i < lower.size(); i = leadBytes.Next(lower, i)) {
        if (!leadBytes.IsLead(lower[i])) lower[i] = AsciiToLower(lower[i]);
    }
    return lower;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b, const LeadBytes& leadBytes) {
    if (a.size() != b.size()) return false;
    // Where a has a character of two bytes, b must have the same two bytes, so
    // the characters of both begin at the same places up to the first difference.
    for (size_t i = 0; i < a.size(); i = leadBytes.Next(a, i)) {
        if (leadBytes.IsLead(a[i])) {
            if (a.substr(i, 2) != b.substr(i, 2)) return false;
        } else if (AsciiToLower(a[i]) != AsciiToLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

namespace {

// Whether the character at `position` is one of the single-byte characters of
// the set: a lead byte begins a character of two bytes, which is none of them.
bool IsOneOf(std::string_view text, size_t position, std::string_view chars,
             const LeadBytes& leadBytes) {
    return !leadBytes.IsLead(text[position]) &&
           chars.find(text[position]) != std::string_view::npos;
}

}  // namespace

size_t FindFirstOf(std::string_view text, std::string_view chars, const LeadBytes& leadBytes,
                   size_t from) {
    for (size_t i = from; i < text.size(); i = leadBytes.Next(text, i)) {
        if (IsOneOf(text, i, chars, leadBytes)) return i;
    }
    return std::string_view::npos;
}

size_t FindLastOf(std::string_view text, std::string_view chars, const LeadBytes& leadBytes) {
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < text.size(); i = leadBytes.Next(text, i)) {
        if (IsOneOf(text, i, chars, leadBytes)) last = i;
    }
    return last;
}

size_t LengthWithoutTrailing(std::string_view text, std::string_view chars,
                             const LeadBytes& leadBytes) {
    size_t length = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t next = leadBytes.Next(text, i);
        if (!IsOneOf(text, i, chars, leadBytes)) length = next;
        i = next;
    }
    return length;
}

}  // namespace qs
