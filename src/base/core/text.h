// Small text helpers for narrow strings. Case rules here are those of the C
// locale: only the ASCII letters have a case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"

namespace qs {

char AsciiToLower(char c);
std::string AsciiLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// The same for paths and other text in a code page: the second byte of a
// double-byte character has no case, even where its value is an ASCII letter.
std::string AsciiLower(std::string_view text, const LeadBytes& leadBytes);
bool EqualsIgnoreCase(std::string_view a, std::string_view b, const LeadBytes& leadBytes);
bool StartsWith(std::string_view text, std::string_view prefix);

// Searches for any of a set of single-byte characters (separators, a colon)
// character by character: the second byte of a double-byte character is never
// found, whatever its value. `from` must be where a character begins. npos when
// there is none.
size_t FindFirstOf(std::string_view text, std::string_view chars, const LeadBytes& leadBytes,
                   size_t from = 0);
size_t FindLastOf(std::string_view text, std::string_view chars, const LeadBytes& leadBytes);

// The length of the text without the characters of the set at its end. Only
// whole characters go: the second byte of a double-byte character stays with it.
size_t LengthWithoutTrailing(std::string_view text, std::string_view chars,
                             const LeadBytes& leadBytes);

}  // namespace qs
