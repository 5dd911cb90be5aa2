// HomePage.url on any bytes, and the query's encoding: the query is one line
// piece at most, and once encoded it can hold nothing that ends the query or
// splits the address, encodes to itself again and means the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "setup/core/web_pages.h"

using namespace qs;

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded; a "%" that begins none stays as it is.
std::string Decode(std::string_view text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

void CheckEncoding(std::string_view query) {
    std::string encoded = EncodeQuery(query);
    for (char c : encoded) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || std::strchr("\"'#<>\\^`{|}[]", c) != nullptr)
            std::abort();
    }
    if (EncodeQuery(encoded) != encoded) std::abort();
    if (Decode(encoded) != Decode(query)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view file(reinterpret_cast<const char*>(data), size);
    size_t position = 0;
    std::string query = HomePageQuery([&](char* buffer, size_t capacity) {
        size_t count = std::min({capacity, file.size() - position, size_t{13}});
        std::memcpy(buffer, file.data() + position, count);
        position += count;
        return count;
    });
    if (!query.empty() &&
        (query[0] != '?' || query.size() > kMaxHomePageLine ||
         query.find('\n') != std::string::npos || query.find('\0') != std::string::npos)) {
        std::abort();
    }
    CheckEncoding(query);
    CheckEncoding(file);
    std::string page = PageAfterInstall(false, query);
    if (page.find_first_of("\" #") != std::string::npos) std::abort();
    return 0;
}
