/*
 * Applies Windows' rules for file names to plain strings, without asking a disk. Matching runs in
 * two stages: DosPattern rewrites the pattern into the file system's own wildcards, then Matcher
 * compares the result with the name, position by position. Normalising goes through Segments,
 * which splits a path and applies its dot segments; CanonicalName joins what is left with
 * backslashes, and NameKey lowers the ASCII letters of that, so that two spellings of one file
 * compare equal.
 */
#include "pack/core/file_names.h"

#include <vector>

#include "base/core/text.h"

namespace qs {
namespace {

// The file system's own wildcards, into which the search turns the pattern's
// "*", "?" and "." where the old rules for dots apply.
constexpr char kDosStar = '<';  // any run of characters up to the name's last dot
constexpr char kDosQm = '>';    // one character, or nothing at a dot or the end
constexpr char kDosDot = '"';   // a dot, or nothing at the end

// One character replaces one, so the length stays the same. "*.*" becomes <"* and matches
// "readme": the first star takes the whole name, the dot matches nothing at the end, and the last
// star takes nothing.
std::string DosPattern(std::string_view pattern) {
    std::string dos(pattern);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == '?') {
            dos[i] = kDosQm;
        } else if (pattern[i] == '*' && next == '.') {
            dos[i] = kDosStar;
        } else if (pattern[i] == '.' && (next == '?' || next == '*' || next == '\0')) {
            dos[i] = kDosDot;
        }
    }
    return dos;
}

// Backtracking match with a table of answers for each pair of positions, the two ends included.
// Without the table, a pattern with several stars would work out the same pairs again and again.
// It holds views only, so pattern and name must outlive it.
class Matcher {
  public:
    Matcher(std::string_view pattern, std::string_view name)
        : pattern_(pattern),
          name_(name),
          lastDot_(name.rfind('.')),
          memo_((pattern.size() + 1) * (name.size() + 1), kUnknown) {}

    bool Match(size_t p, size_t n) {
        // The reference stays good through the recursion in Compute because the table is never
        // resized.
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
            // With "*." and "a.txt" it stops before the dot, the dot is matched, and "txt" is left
            // over: no match.
            case kDosStar:
                // It never takes the name's last dot.
                return Match(p + 1, n) || (!atEnd && n != lastDot_ && Match(p, n + 1));
            case kDosQm:
                // Nothing of the name is taken here, so "a?.txt" matches "a.txt".
                if (atEnd || name_[n] == '.') return Match(p + 1, n);
                return Match(p + 1, n + 1);
            case kDosDot:
                if (atEnd) return Match(p + 1, n);
                return name_[n] == '.' && Match(p + 1, n + 1);
            default:
                return !atEnd && AsciiToLower(pattern_[p]) == AsciiToLower(name_[n]) &&
                       Match(p + 1, n + 1);
        }
    }

    std::string_view pattern_;
    std::string_view name_;
    size_t lastDot_;
    std::vector<char> memo_;
};

// Splits at either separator: "a/./b\..\c. " gives "a" and "c". A ".." with nothing before it is
// dropped, so "..\a" gives "a".
std::vector<std::string> Segments(std::string_view name) {
    std::vector<std::string> segments;
    while (!name.empty()) {
        size_t end = name.find_first_of("\\/");
        std::string_view segment = name.substr(0, end);
        name = end == std::string_view::npos ? std::string_view{} : name.substr(end + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            continue;
        }
        segments.emplace_back(segment);
    }
    if (!segments.empty()) {
        std::string& last = segments.back();
        while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
        // A last segment of dots and blanks alone, such as "...", vanishes altogether.
        if (last.empty()) segments.pop_back();
    }
    return segments;
}

}  // namespace

bool HasWildcard(std::string_view name) {
    size_t last = name.find_last_of("\\/");
    std::string_view component = last == std::string_view::npos ? name : name.substr(last + 1);
    return component.find_first_of("*?") != std::string_view::npos;
}

bool MatchesFileName(std::string_view pattern, std::string_view name) {
    const std::string dos = DosPattern(pattern);
    return Matcher(dos, name).Match(0, 0);
}

bool MatchesOnlyByShortName(std::string_view pattern, std::string_view name) {
    if (!HasWildcard(pattern) || MatchesFileName(pattern, name)) return false;
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot - 1 <= 3) return false;
    // The short name keeps three characters of the extension and up to six of
    // the rest, with "~1" after them.
    std::string extension(name.substr(dot, 4));
    // For "my notes.html" the two candidates are "my notes.htm" and "mynote~1.htm".
    std::string base(name.substr(0, dot));
    std::string shortBase;
    for (char c : base) {
        if (c != ' ' && c != '.' && shortBase.size() < 6) shortBase += c;
    }
    return MatchesFileName(pattern, base + extension) ||
           MatchesFileName(pattern, shortBase + "~1" + extension);
}

std::string NameKey(std::string_view name) {
    return AsciiLower(CanonicalName(name));
}

std::string CanonicalName(std::string_view name) {
    std::string canonical;
    for (const std::string& segment : Segments(name)) {
        if (!canonical.empty()) canonical += '\\';
        canonical += segment;
    }
    return canonical;
}

std::string WhyNotAWindowsName(std::string_view segment) {
    if (segment.empty()) return "an empty name";
    for (char c : segment) {
        if (static_cast<unsigned char>(c) < 32) return "a control character";
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            return std::string("the character ") + c;
    }
    if (segment.back() == '.' || segment.back() == ' ')
        return segment.back() == '.' ? "a dot at its end" : "a blank at its end";
    // Device names are reserved whatever extension follows them.
    std::string stem = AsciiLower(segment.substr(0, segment.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    // The stem ends at the first dot and has lost its trailing blanks, so "nul .tar.gz" is refused
    // as "nul".
    static constexpr std::string_view kDevices[] = {"con", "prn", "aux", "nul"};
    for (std::string_view device : kDevices) {
        if (stem == device) return "the device name " + AsciiLower(stem);
    }
    // "com1.log" is refused; "com0" and "com10" pass.
    if (stem.size() == 4 && (StartsWith(stem, "com") || StartsWith(stem, "lpt")) &&
        stem[3] >= '1' && stem[3] <= '9') {
        return "the device name " + stem;
    }
    return {};
}

}  // namespace qs
