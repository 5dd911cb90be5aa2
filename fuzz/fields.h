// Fuzz inputs that carry several texts separate them with NUL bytes.
#pragma once

#include <string_view>

namespace qs::fuzz {

// Takes the text up to the next NUL off the front of `text` and returns it; the
// NUL goes too. Without a NUL the whole text is the field and nothing is left.
inline std::string_view NextField(std::string_view& text) {
    size_t end = text.find('\0');
    std::string_view field = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    return field;
}

}  // namespace qs::fuzz
