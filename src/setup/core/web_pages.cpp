#include "setup/core/web_pages.h"

#include <cstring>
#include <utility>

#include "app/core/maker_site.h"
#include "app/core/text.h"

namespace qs {
namespace {

constexpr int kEndOfFile = -1;
constexpr char kCtrlZ = 0x1A;  // text mode ends the file here

// The bytes of a file as the C runtime's text mode hands them out: CR LF
// becomes LF, a lone CR stays, Ctrl-Z ends the file.
class TextModeBytes {
  public:
    explicit TextModeBytes(const ByteSource& read) : read_(read) {}

    int Next() {
        int c = pending_ != kNone ? std::exchange(pending_, kNone) : Raw();
        if (c != '\r') return c;
        int next = Raw();
        if (next == '\n') return '\n';
        pending_ = next;
        return '\r';
    }

  private:
    static constexpr int kNone = -2;

    int Raw() {
        if (ended_) return kEndOfFile;
        if (position_ == size_) {
            size_ = read_(buffer_, sizeof buffer_);
            position_ = 0;
            if (size_ == 0 || size_ > sizeof buffer_) {
                ended_ = true;
                return kEndOfFile;
            }
        }
        char c = buffer_[position_++];
        if (c == kCtrlZ) {
            ended_ = true;
            return kEndOfFile;
        }
        return static_cast<unsigned char>(c);
    }

    const ByteSource& read_;
    char buffer_[1024];
    size_t size_ = 0;
    size_t position_ = 0;
    int pending_ = kNone;
    bool ended_ = false;
};

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What RFC 3986 lets a query carry as it is, apart from "%" and "'".
bool StaysInQuery(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("-._~!$&()*+,;=:@/?", c) != nullptr && c != '\0';
}

}  // namespace

std::string HomePageQuery(const ByteSource& read) {
    TextModeBytes bytes(read);
    for (;;) {
        std::string piece;
        int c = kEndOfFile;
        while (piece.size() < kMaxHomePageLine && (c = bytes.Next()) != kEndOfFile) {
            piece.push_back(static_cast<char>(c));
            if (c == '\n') break;
        }
        if (piece.empty()) return {};
        std::string_view line(piece.data(), strnlen(piece.data(), piece.size()));
        if (!StartsWith(line, "URL=http://")) continue;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        size_t question = line.find('?');
        return question == std::string_view::npos ? std::string()
                                                  : std::string(line.substr(question));
    }
}

std::string EncodeQuery(std::string_view query) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(query.size());
    for (size_t i = 0; i < query.size(); ++i) {
        char c = query[i];
        bool startsEscape = c == '%' && i + 2 < query.size() && IsHexDigit(query[i + 1]) &&
                            IsHexDigit(query[i + 2]);
        if (StaysInQuery(c) || startsEscape) {
            encoded += c;
        } else {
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
    return page + "/qspro/InstScript.asp" + EncodeQuery(query);
}

}  // namespace qs
