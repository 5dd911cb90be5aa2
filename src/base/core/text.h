// Small text helpers for narrow strings. Case rules here are those of the C
// locale: only the ASCII letters have a case.
#pragma once

#include <string>
#include <string_view>

namespace qs {

char AsciiToLower(char c);
std::string AsciiLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWith(std::string_view text, std::string_view prefix);

}  // namespace qs
