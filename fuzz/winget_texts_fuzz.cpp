// The texts of winget's manifests on any bytes: quoted for YAML, a text holds
// only characters of YAML's printable set that no reader takes for a line
// break, and a text of UTF-8 reads back, escapes undone, as the text given.
// The schema's rules judge any bytes without reading past them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "pack/core/winget_manifest.h"

using namespace qs;

namespace {

// One character of UTF-8 and its length, read the long way; nothing when the
// bytes are no well-formed UTF-8.
std::optional<std::pair<uint32_t, size_t>> CharacterAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    size_t length = 0;
    uint32_t least = 0;
    uint32_t code = 0;
    if (byte(0) < 0x80) return std::make_pair(uint32_t{byte(0)}, size_t{1});
    if (byte(0) >= 0xC0 && byte(0) < 0xE0) length = 2, least = 0x80, code = byte(0) & 0x1F;
    if (byte(0) >= 0xE0 && byte(0) < 0xF0) length = 3, least = 0x800, code = byte(0) & 0x0F;
    if (byte(0) >= 0xF0 && byte(0) < 0xF8) length = 4, least = 0x10000, code = byte(0) & 0x07;
    if (length == 0 || at + length > text.size()) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
        if (byte(k) < 0x80 || byte(k) >= 0xC0) return std::nullopt;
        code = code * 64 + (byte(k) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return std::nullopt;
    return std::make_pair(code, length);
}

void AppendUtf8(std::string& text, uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Whether a YAML stream may carry the character raw, and every reader reads it
// as itself.
bool CarriedRaw(uint32_t code) {
    if (code == '\t') return true;
    if (code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F)) return false;
    return code != 0x2028 && code != 0x2029 && code != 0xFEFF && code != 0xFFFE && code != 0xFFFF;
}

uint32_t Hex(std::string_view digits) {
    uint32_t value = 0;
    for (char c : digits) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0) std::abort();
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

// The double-quoted scalar read as YAML reads it, its escapes undone; it must
// be one, and carry nothing raw that a reader refuses or reads otherwise.
std::string Unquoted(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') std::abort();
    const std::string_view inside = quoted.substr(1, quoted.size() - 2);
    std::string text;
    for (size_t i = 0; i < inside.size();) {
        const auto character = CharacterAt(inside, i);
        if (!character || !CarriedRaw(character->first) || character->first == '"') std::abort();
        if (character->first != '\\') {
            text.append(inside.substr(i, character->second));
            i += character->second;
            continue;
        }
        if (i + 1 >= inside.size()) std::abort();
        const char escape = inside[i + 1];
        size_t digits = escape == 'x' ? 2 : escape == 'u' ? 4 : 0;
        if (i + 2 + digits > inside.size()) std::abort();
        switch (escape) {
            case '"':
                text += '"';
                break;
            case '\\':
                text += '\\';
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case 'r':
                text += '\r';
                break;
            case 'N':
                AppendUtf8(text, 0x85);
                break;
            case 'L':
                AppendUtf8(text, 0x2028);
                break;
            case 'P':
                AppendUtf8(text, 0x2029);
                break;
            case 'x':
            case 'u':
                AppendUtf8(text, Hex(inside.substr(i + 2, digits)));
                break;
            default:
                std::abort();
        }
        i += 2 + digits;
    }
    return text;
}

bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto character = CharacterAt(text, i);
        if (!character) return false;
        i += character->second;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string read = Unquoted(YamlQuoted(text));
    const bool utf8 = IsUtf8(text);
    if (utf8 && read != text) std::abort();
    WingetPackage package;
    package.license = package.shortDescription = package.identifier = package.version = text;
    package.installerUrl = "https://x/" + text;
    bool saidNoUtf8 = false;
    for (const std::string& breach : WingetRuleBreaches(package))
        saidNoUtf8 |= breach == "License is no UTF-8 text";
    if (saidNoUtf8 == utf8) std::abort();
    return 0;
}
