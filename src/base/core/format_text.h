// Texts of the string table that hold printf fields ("%d", "%02d", "%s", "%u"),
// with their fields filled in. The formats are the program's own; the values
// are numbers and texts, never formats.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace qs {

// The format with its fields filled in, whole whatever its length; the format
// itself when it cannot be filled.
template <typename... Values>
std::string FormatText(const std::string& format, Values... values) {
    const int length = std::snprintf(nullptr, 0, format.c_str(), values...);
    if (length < 0) return format;
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), values...);
    return std::string(text.data(), static_cast<size_t>(length));
}

}  // namespace qs
