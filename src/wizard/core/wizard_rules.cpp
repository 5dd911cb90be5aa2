/*
 * Decides what the wizard pages show and accept, from values passed in, and keeps no state between
 * calls. FormatVersionText reads the format one Conversion at a time and passes each argument
 * through ArgumentText and Pad. For the folder page, the verdict of JudgeChosenFolder goes on to
 * DestinationFor. For the group page, TrimBlanks comes before IsGroupNameLongEnough, and
 * LastPathPart yields the folder name that IsStartupFolderName compares.
 */
#include "wizard/core/wizard_rules.h"

#include <algorithm>
#include <string>
#include <variant>

#include "base/core/paths.h"
#include "base/core/text.h"

namespace qs {
namespace {

using Argument = std::variant<unsigned long, std::string>;

// One conversion of the format, as far as it has been read.
struct Conversion {
    bool zeroPad = false;
    bool leftAlign = false;
    size_t width = 0;
};

std::string ArgumentText(const Argument& argument) {
    if (const auto* number = std::get_if<unsigned long>(&argument)) return std::to_string(*number);
    return std::get<std::string>(argument);
}

// Only ever lengthens: text already at the width is returned uncut. Left alignment wins over zero
// padding, so 7 with "%03d" gives "007" but with "%-03d" gives "7" and two blanks.
std::string Pad(std::string text, const Conversion& c, bool numeric) {
    size_t width = std::min(c.width, kMaxFieldWidth);
    if (text.size() >= width) return text;
    size_t fill = width - text.size();
    if (c.leftAlign) return text + std::string(fill, ' ');
    return std::string(fill, c.zeroPad && numeric ? '0' : ' ') + text;
}

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::string VersionSuffix(const ProductVersion& version) {
    // The empty suffix still counts as the fourth argument, so "%5s" writes five blanks for a
    // release.
    if (version.revision == 0) return {};
    return "Beta " + std::to_string(version.revision);
}

std::string FormatVersionText(std::string_view format, const ProductVersion& version) {
    const Argument arguments[] = {
        static_cast<unsigned long>(version.major), static_cast<unsigned long>(version.minor),
        static_cast<unsigned long>(version.build), VersionSuffix(version)};
    size_t next = 0;
    std::string text;
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            text += format[i++];
            continue;
        }
        size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            text += '%';
            ++i;
            continue;
        }
        Conversion c;
        for (; i < format.size() && (format[i] == '0' || format[i] == '-'); ++i)
            (format[i] == '0' ? c.zeroPad : c.leftAlign) = true;
        // Capping after each digit keeps a long width from overflowing: "%999d" goes 9, 99 cut to
        // 32, 329 cut to 32.
        for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
            c.width = std::min(c.width * 10 + static_cast<size_t>(format[i] - '0'), kMaxFieldWidth);
        char type = i < format.size() ? format[i] : '\0';
        if (type != 'd' && type != 'i' && type != 'u' && type != 's') {
            // Not a conversion this text knows: it stays as written.
            text.append(format.substr(start, i - start));
            // The character that broke the conversion is not consumed: "%5%d" writes "%5", then
            // reads "%d" as a conversion.
            continue;
        }
        ++i;
        // The type letter is already passed, so a surplus conversion vanishes from the text.
        if (next >= std::size(arguments)) continue;
        // The "0" flag pads the number conversions only, whatever they are given.
        text += Pad(ArgumentText(arguments[next++]), c, type != 's');
    }
    return text;
}

FolderVerdict JudgeChosenFolder(const ChosenFolderFacts& facts) {
    // Tested first, so a folder with both an old version and the product is refused.
    if (facts.holdsOldVersion) return FolderVerdict::RefuseOldVersion;
    if (!facts.holdsProduct && facts.entries > 0) return FolderVerdict::TakeSubfolder;
    return FolderVerdict::Take;
}

std::string DestinationFor(std::string_view chosen, FolderVerdict verdict,
                           const LeadBytes& leadBytes) {
    // RefuseOldVersion would also return the chosen folder, so callers must turn it away
    // beforehand.
    if (verdict == FolderVerdict::TakeSubfolder)
        return JoinPath(chosen, kProductFolderName, leadBytes);
    return std::string(chosen);
}

bool ShowsPreviousCopyHint(bool freshInstall, bool destinationHoldsProduct) {
    return !freshInstall && destinationHoldsProduct;
}

std::string TrimBlanks(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    size_t end = text.size();
    while (end > first && IsBlank(text[end - 1])) --end;
    return std::string(text.substr(first, end - first));
}

bool IsGroupNameLongEnough(std::string_view trimmedName) {
    return trimmedName.size() >= kMinGroupNameLength;
}

// The result points into the caller's path, which must outlive it; a path ending in a backslash
// gives an empty part.
std::string_view LastPathPart(std::string_view path, const LeadBytes& leadBytes) {
    size_t last = FindLastOf(path, "\\", leadBytes);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

bool IsStartupFolderName(std::string_view lowerGroupName, std::string_view lowerFolderName) {
    return !lowerFolderName.empty() && lowerGroupName == lowerFolderName;
}

}  // namespace qs
