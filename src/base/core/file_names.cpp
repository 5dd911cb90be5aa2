#include "base/core/file_names.h"

#include <cstdint>
#include <vector>

#include "base/core/text.h"

namespace qs {
namespace {

// A character of a name: a byte, a lead byte and the byte after it, or the
// bytes of a character of UTF-8, as one value above 0xFF.
using Character = uint32_t;

// The file system's own wildcards, into which the search turns the pattern's
// "*", "?" and "." where the old rules for dots apply.
constexpr Character kDosStar = '<';  // any run of characters up to the name's last dot
constexpr Character kDosQm = '>';    // one character, or nothing at a dot or the end
constexpr Character kDosDot = '"';   // a dot, or nothing at the end

// Where the character that begins at `i` ends: in UTF-8, after the bytes
// that continue it (at most three).
size_t CharacterEnd(std::string_view text, size_t i, const LeadBytes& leadBytes) {
    if (!leadBytes.IsUtf8()) return leadBytes.Next(text, i);
    size_t next = i + 1;
    while (next < text.size() && next < i + 4 &&
           (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
        ++next;
    }
    return next;
}

std::vector<Character> Characters(std::string_view text, const LeadBytes& leadBytes) {
    std::vector<Character> characters;
    for (size_t i = 0; i < text.size();) {
        const size_t next = CharacterEnd(text, i, leadBytes);
        Character c = 0;
        for (size_t b = i; b < next; ++b) c = c << 8 | static_cast<unsigned char>(text[b]);
        characters.push_back(c);
        i = next;
    }
    return characters;
}

Character Folded(Character c) {
    return c >= 'A' && c <= 'Z' ? static_cast<Character>(c - 'A' + 'a') : c;
}

std::vector<Character> DosPattern(std::vector<Character> pattern) {
    const std::vector<Character> written = pattern;
    for (size_t i = 0; i < written.size(); ++i) {
        Character next = i + 1 < written.size() ? written[i + 1] : 0;
        if (written[i] == '?') {
            pattern[i] = kDosQm;
        } else if (written[i] == '*' && next == '.') {
            pattern[i] = kDosStar;
        } else if (written[i] == '.' && (next == '?' || next == '*' || next == 0)) {
            pattern[i] = kDosDot;
        }
    }
    return pattern;
}

class Matcher {
  public:
    Matcher(const std::vector<Character>& pattern, const std::vector<Character>& name)
        : pattern_(pattern),
          name_(name),
          memo_((pattern.size() + 1) * (name.size() + 1), kUnknown) {
        lastDot_ = name.size();
        for (size_t i = 0; i < name.size(); ++i) {
            if (name[i] == '.') lastDot_ = i;
        }
    }

    bool Match(size_t p, size_t n) {
        char& known = memo_[p * (name_.size() + 1) + n];
        if (known == kUnknown) known = Compute(p, n) ? kYes : kNo;
        return known == kYes;
    }

  private:
    static constexpr char kUnknown = 0, kYes = 1, kNo = 2;

    bool Compute(size_t p, size_t n) {
        const bool atEnd = n == name_.size();
        if (p == pattern_.size()) return atEnd;
        switch (pattern_[p]) {
            case '*':
                return Match(p + 1, n) || (!atEnd && Match(p, n + 1));
            case kDosStar:
                // It never takes the name's last dot.
                return Match(p + 1, n) || (!atEnd && n != lastDot_ && Match(p, n + 1));
            case kDosQm:
                if (atEnd || name_[n] == '.') return Match(p + 1, n);
                return Match(p + 1, n + 1);
            case kDosDot:
                if (atEnd) return Match(p + 1, n);
                return name_[n] == '.' && Match(p + 1, n + 1);
            default:
                return !atEnd && Folded(pattern_[p]) == Folded(name_[n]) && Match(p + 1, n + 1);
        }
    }

    const std::vector<Character>& pattern_;
    const std::vector<Character>& name_;
    size_t lastDot_;
    std::vector<char> memo_;
};

bool IsSeparator(std::string_view text, size_t position, size_t next) {
    return next == position + 1 && (text[position] == '\\' || text[position] == '/');
}

std::vector<std::string> Segments(std::string_view name, const LeadBytes& leadBytes) {
    std::vector<std::string> segments;
    size_t start = 0;
    auto take = [&](size_t end) {
        std::string_view segment = name.substr(start, end - start);
        if (segment.empty() || segment == ".") return;
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            return;
        }
        segments.emplace_back(segment);
    };
    for (size_t i = 0; i < name.size();) {
        const size_t next = leadBytes.Next(name, i);
        if (IsSeparator(name, i, next)) {
            take(i);
            start = next;
        }
        i = next;
    }
    take(name.size());
    if (!segments.empty()) {
        // A dot or a blank is never the second byte of a character.
        std::string& last = segments.back();
        while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
        if (last.empty()) segments.pop_back();
    }
    return segments;
}

std::string_view LastComponent(std::string_view name, const LeadBytes& leadBytes) {
    size_t last = LastSeparator(name, leadBytes);
    return last == std::string_view::npos ? name : name.substr(last + 1);
}

}  // namespace

std::optional<LeadBytes> CodePageLeadBytes(int codePage) {
    switch (codePage) {
        case 932:  // Japanese, Shift-JIS
            return LeadBytes::FromRanges({{0x81, 0x9F}, {0xE0, 0xFC}});
        case 936:  // Simplified Chinese, GBK
        case 949:  // Korean
        case 950:  // Traditional Chinese, Big5
            return LeadBytes::FromRanges({{0x81, 0xFE}});
        case 874:
        case 1250:
        case 1251:
        case 1252:
        case 1253:
        case 1254:
        case 1255:
        case 1256:
        case 1257:
        case 1258:
            return LeadBytes::SingleByte();
        case kUtf8CodePage:
            return LeadBytes::Utf8();
        default:
            return std::nullopt;
    }
}

size_t LastSeparator(std::string_view name, const LeadBytes& leadBytes) {
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < name.size();) {
        const size_t next = leadBytes.Next(name, i);
        if (IsSeparator(name, i, next)) last = i;
        i = next;
    }
    return last;
}

bool HasWildcard(std::string_view name, const LeadBytes& leadBytes) {
    // "*" and "?" are never the second byte of a character.
    return LastComponent(name, leadBytes).find_first_of("*?") != std::string_view::npos;
}

bool MatchesFileName(std::string_view pattern, std::string_view name, const LeadBytes& leadBytes) {
    const std::vector<Character> dos = DosPattern(Characters(pattern, leadBytes));
    const std::vector<Character> characters = Characters(name, leadBytes);
    return Matcher(dos, characters).Match(0, 0);
}

bool MatchesOnlyByShortName(std::string_view pattern, std::string_view name,
                            const LeadBytes& leadBytes) {
    if (!HasWildcard(pattern, leadBytes) || MatchesFileName(pattern, name, leadBytes)) return false;
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot - 1 <= 3) return false;
    // The short name keeps three characters of the extension and up to six of
    // the rest, with "~1" after them; letters beyond ASCII are read here as they
    // are, which is enough to tell the pattern's extension.
    std::string extension(name.substr(dot, 4));
    std::string base(name.substr(0, dot));
    std::string shortBase;
    for (char c : base) {
        if (c != ' ' && c != '.' && shortBase.size() < 6) shortBase += c;
    }
    return MatchesFileName(pattern, base + extension, leadBytes) ||
           MatchesFileName(pattern, shortBase + "~1" + extension, LeadBytes::SingleByte());
}

std::string CanonicalName(std::string_view name, const LeadBytes& leadBytes) {
    std::string canonical;
    for (const std::string& segment : Segments(name, leadBytes)) {
        if (!canonical.empty()) canonical += '\\';
        canonical += segment;
    }
    return canonical;
}

std::string NameKey(std::string_view name, const LeadBytes& leadBytes) {
    std::string key = CanonicalName(name, leadBytes);
    for (size_t i = 0; i < key.size();) {
        const size_t next = leadBytes.Next(key, i);
        if (next == i + 1) key[i] = AsciiToLower(key[i]);
        i = next;
    }
    return key;
}

std::optional<char> RefusedCharacter(std::string_view name, const LeadBytes& leadBytes) {
    for (size_t i = 0; i < name.size();) {
        const size_t next = leadBytes.Next(name, i);
        const char c = name[i];
        if (next == i + 1 && (static_cast<unsigned char>(c) < 32 ||
                              std::string_view("<>\"|?*").find(c) != std::string_view::npos))
            return c;
        i = next;
    }
    return std::nullopt;
}

std::string WhyNotAWindowsName(std::string_view segment, const LeadBytes& leadBytes) {
    if (segment.empty()) return "an empty name";
    for (size_t i = 0; i < segment.size();) {
        const size_t next = leadBytes.Next(segment, i);
        const char c = segment[i];
        if (next == i + 1) {
            if (leadBytes.IsLead(c)) return "a double-byte character cut short";
            if (static_cast<unsigned char>(c) < 32) return "a control character";
            if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
                return std::string("the character ") + c;
        }
        i = next;
    }
    // A dot or a blank is never the second byte of a character.
    if (segment.back() == '.' || segment.back() == ' ')
        return segment.back() == '.' ? "a dot at its end" : "a blank at its end";
    // Device names are reserved whatever extension follows them; the console's
    // own two ("CONIN$", "CONOUT$") open the console in any folder.
    std::string stem = AsciiLower(segment.substr(0, segment.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static constexpr std::string_view kDevices[] = {"con", "prn",    "aux",
                                                    "nul", "conin$", "conout$"};
    for (std::string_view device : kDevices) {
        if (stem == device) return "the device name " + stem;
    }
    if (stem.size() == 4 && (StartsWith(stem, "com") || StartsWith(stem, "lpt")) &&
        stem[3] >= '1' && stem[3] <= '9') {
        return "the device name " + stem;
    }
    return {};
}

}  // namespace qs
