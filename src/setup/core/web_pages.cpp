/*
 * Picks the page to open after an installation and builds its address. The query travels from the
 * shortcut's address line through HomePageQuery to PageAfterInstall, which encodes it on the way
 * into the address. Reading goes through a ByteSource, so nothing here opens a file.
 */
#include "setup/core/web_pages.h"

#include <cstring>
#include <optional>

#include "base/core/maker_site.h"
#include "base/core/text.h"

namespace qs {
namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What RFC 3986 lets a query carry as it is, apart from "%" and "'".
bool StaysInQuery(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the NUL that ends the list, so without the second test a NUL byte would
    // pass unencoded.
    return std::strchr("-._~!$&()*+,;=:@/?", c) != nullptr && c != '\0';
}

}  // namespace

std::optional<std::string> HomePageAddressLine(const ByteSource& read) {
    TextReader text(read, kMaxHomePageLine);
    while (std::optional<std::string> piece = text.NextPiece()) {
        std::string_view line(piece->data(), strnlen(piece->data(), piece->size()));
        if (!StartsWith(line, "URL=http://")) continue;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        return std::string(line);
    }
    return std::nullopt;
}

std::string HomePageQuery(const ByteSource& read) {
    std::optional<std::string> line = HomePageAddressLine(read);
    if (!line) return {};
    size_t question = line->find('?');
    return question == std::string::npos ? std::string() : line->substr(question);
}

std::string EncodeQuery(std::string_view query) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(query.size());
    for (size_t i = 0; i < query.size(); ++i) {
        char c = query[i];
        // Both digits must lie inside the query: a closing "%4" is no escape and becomes "%254".
        // For a real escape only the "%" is added here; its digits pass as ordinary characters in
        // their own turns.
        bool startsEscape = c == '%' && i + 2 < query.size() && IsHexDigit(query[i + 1]) &&
                            IsHexDigit(query[i + 2]);
        if (StaysInQuery(c) || startsEscape) {
            encoded += c;
        } else {
            // A plain char may be negative from 128 up, and shifting it would index before kHex.
            // As unsigned, byte 0xE9 gives digits 14 and 9, so "%E9".
            auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}

std::string MakerHomePage() {
    return QS_MAKER_SITE;
}

std::string PageAfterInstall(bool upgradeFromOlder, std::string_view query) {
    std::string page = QS_MAKER_SITE;
    if (upgradeFromOlder || query.empty()) return page + "/qspro/installed.asp";
    // No separator is added because the query brings its own "?", which EncodeQuery leaves as it
    // is.
    return page + "/qspro/InstScript.asp" + EncodeQuery(query);
}

}  // namespace qs
