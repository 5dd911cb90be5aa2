#include "pack/core/winget_manifest.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>

#include "base/core/exit_status.h"
#include "base/core/text.h"

namespace qs {
namespace {

// The exit statuses that the single file passes on from setup, or gives of
// its own, and what winget is to make of them (0 is success to it already).
struct ReturnCode {
    int status;
    const char* response;
};
constexpr ReturnCode kReturnCodes[] = {
    {kExitDamagedPackage, "contactSupport"},
    {kExitNotUnpacked, "diskFull"},
    {kExitUserCancelled, "cancelledByUser"},
    {kExitIncomplete, "contactSupport"},
    // Another installation or removal of the product is in progress.
    {kExitInstallationRunning, "installInProgress"},
    // The log that winget names cannot be written: nothing has been changed.
    {kExitLogFailure, "invalidParameter"},
    {kExitRestartRequired, "rebootRequiredToFinish"},
};

// The smallest code point that each length of a UTF-8 sequence may carry: a
// longer sequence for a smaller one (an overlong form) is no UTF-8.
constexpr char32_t kLeastOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
constexpr char32_t kLastCodePoint = 0x10FFFF;

// The character of well-formed UTF-8 that starts at `at`, and its length in
// bytes; nothing when the bytes there are none (cut short, overlong, a
// surrogate, or beyond U+10FFFF).
std::optional<std::pair<char32_t, size_t>> Utf8CharacterAt(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || length > text.size() - at) return std::nullopt;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < kLeastOfLength[length] || code > kLastCodePoint ||
        (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    return std::make_pair(code, length);
}

// The characters of a UTF-8 text; nothing when it is no UTF-8.
std::optional<size_t> Utf8Length(std::string_view text) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++characters) {
        const auto character = Utf8CharacterAt(text, i);
        if (!character) return std::nullopt;
        i += character->second;
    }
    return characters;
}

// NUL and DEL (0x7F) lie outside this range, so YamlQuoted tests for them itself.
bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x01 && byte <= 0x1F;
}

// Characters that Windows keeps out of file names, which the identifier and
// the version become part of.
bool IsForbiddenInName(char c) {
    return std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos || IsControl(c);
}

// Asked for identifiers only; a version may contain blanks.
bool IsBlank(char c) {
    return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos;
}

// Adds at most one sentence. Both bounds are inclusive and count characters, not bytes: a
// Publisher of "é" is two bytes but one character, and so misses the least of 2. An empty text
// counts 0 and fails wherever least is 1 or more.
void CheckLength(std::vector<std::string>& breaches, const char* field, std::string_view text,
                 size_t least, size_t most) {
    const std::optional<size_t> length = Utf8Length(text);
    if (!length) {
        breaches.push_back(std::string(field) + " is no UTF-8 text");
    } else if (*length < least || *length > most) {
        breaches.push_back(std::string(field) + " must be " + std::to_string(least) + " to " +
                           std::to_string(most) + " characters long, not " +
                           std::to_string(*length));
    }
}

// Walks the parts between dots. "Foo.Bar" gives "Foo" (dot at 3), then "Bar" from 4 with no
// further dot, hence two parts. A leading, trailing or doubled dot yields an empty part, which the
// length test refuses.
bool IsIdentifier(std::string_view id) {
    if (id.empty() || id.size() > 128) return false;
    size_t parts = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = id.find('.', start);
        const std::string_view part =
            id.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        const std::optional<size_t> length = Utf8Length(part);
        if (!length || *length < 1 || *length > 32) return false;
        for (char c : part) {
            if (IsBlank(c) || IsForbiddenInName(c)) return false;
        }
        ++parts;
        if (dot == std::string_view::npos) break;
        // After a trailing dot, start equals id.size(); substr allows that and returns an empty
        // part, so the next round refuses it.
        start = dot + 1;
    }
    return parts >= 2 && parts <= 8;
}

// Utf8Length serves here only to tell whether the text is UTF-8; its count is not used.
bool IsVersion(std::string_view version) {
    if (version.empty() || version.size() > 128 || !Utf8Length(version)) return false;
    for (char c : version) {
        if (IsForbiddenInName(c)) return false;
    }
    return true;
}

bool IsWebAddress(std::string_view address) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (address.size() > scheme.size() && address.size() <= 2048 &&
            EqualsIgnoreCase(address.substr(0, scheme.size()), scheme))
            return Utf8Length(address).has_value();
    }
    return false;
}

bool IsSha256(std::string_view digest) {
    if (digest.size() != 64) return false;
    for (char c : digest) {
        // isxdigit is defined only for unsigned char values and EOF, so a negative char must be
        // cast first. Digits of either case pass, and the manifest carries them as given.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

constexpr char32_t kByteOrderMark = 0xFEFF;

// Whether YAML's printable set leaves the character out, so that a stream may
// carry it only escaped: the C0 controls but tab, LF and CR, DEL, the C1
// controls but NEL, and U+FFFE and U+FFFF. (Surrogates are no UTF-8.)
bool IsOutsidePrintable(char32_t code) {
    return (code < 0x20 && code != U'\t' && code != U'\n' && code != U'\r') || code == 0x7F ||
           (code >= 0x80 && code <= 0x9F && code != 0x85) || code == 0xFFFE || code == 0xFFFF;
}

// The lines every manifest starts and ends with.
std::string Head(std::string_view type, const WingetPackage& package) {
    return "# yaml-language-server: $schema=https://aka.ms/winget-manifest." + std::string(type) +
           "." + std::string(kWingetManifestVersion) +
           ".schema.json\n# Written by qspack winget.\n\nPackageIdentifier: " +
           YamlQuoted(package.identifier) + "\nPackageVersion: " + YamlQuoted(package.version) +
           "\n";
}

// The type must be the one given to Head for the same manifest, since Head names the schema by it.
std::string Tail(std::string_view type) {
    return "ManifestType: " + std::string(type) +
           "\nManifestVersion: " + std::string(kWingetManifestVersion) + "\n";
}

}  // namespace

std::string YamlQuoted(std::string_view text) {
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size();) {
        const auto character = Utf8CharacterAt(text, i);
        if (!character) {
            // No character: what a reader would make of the byte, and no
            // stream that a reader refuses.
            quoted += "\\uFFFD";
            ++i;
            continue;
        }
        const char32_t code = character->first;
        char escape[12] = {};
        switch (code) {
            case U'"':
                quoted += "\\\"";
                break;
            case U'\\':
                quoted += "\\\\";
                break;
            case U'\n':
                quoted += "\\n";
                break;
            case U'\t':
                quoted += "\\t";
                break;
            case U'\r':
                quoted += "\\r";
                break;
            // Line breaks to YAML 1.1's readers (libyaml's, winget's among them),
            // which fold them into a blank inside a quoted text.
            case 0x85:
                quoted += "\\N";
                break;
            case 0x2028:
                quoted += "\\L";
                break;
            case 0x2029:
                quoted += "\\P";
                break;
            default:
                if (IsOutsidePrintable(code) || code == kByteOrderMark) {
                    std::snprintf(escape, sizeof escape, code <= 0xFF ? "\\x%02X" : "\\u%04X",
                                  static_cast<unsigned>(code));
                    quoted += escape;
                } else {
                    quoted.append(text.substr(i, character->second));
                }
        }
        i += character->second;
    }
    return quoted + "\"";
}

// Every rule is tried even after one has failed, so the publisher learns of all breaches in one
// run. The sentences follow the order of the checks.
std::vector<std::string> WingetRuleBreaches(const WingetPackage& package) {
    std::vector<std::string> breaches;
    if (!IsIdentifier(package.identifier)) {
        breaches.push_back("PackageIdentifier \"" + package.identifier +
                           "\" must be 2 to 8 parts joined by dots, each 1 to 32 characters "
                           "without blanks or \\ / : * ? \" < > |, 128 characters at most");
    }
    if (!IsVersion(package.version)) {
        breaches.push_back("PackageVersion \"" + package.version +
                           "\" must be 1 to 128 characters without \\ / : * ? \" < > |");
    }
    CheckLength(breaches, "Publisher", package.publisher, 2, 256);
    CheckLength(breaches, "PackageName", package.name, 2, 256);
    CheckLength(breaches, "License", package.license, 3, 512);
    CheckLength(breaches, "ShortDescription", package.shortDescription, 3, 256);
    if (!IsWebAddress(package.installerUrl)) {
        breaches.push_back("InstallerUrl \"" + package.installerUrl +
                           "\" must begin with http:// or https:// and be 2048 characters at most");
    }
    // The only checked field that may be empty: WingetManifests then leaves its key out.
    if (!package.publisherUrl.empty() && !IsWebAddress(package.publisherUrl))
        breaches.push_back("PublisherUrl must begin with http:// or https://");
    if (!IsSha256(package.installerSha256))
        breaches.push_back("InstallerSha256 must be 64 hexadecimal digits");
    CheckLength(breaches, "ProductCode", package.productCode, 1, 255);
    return breaches;
}

std::vector<ManifestFile> WingetManifests(const WingetPackage& package) {
    const std::string id = package.identifier;
    std::string version = Head("version", package);
    // The same constant supplies DefaultLocale here, PackageLocale in the locale manifest and the
    // locale's file name, so the three cannot drift apart.
    version += "DefaultLocale: " + std::string(kWingetLocale) + "\n";
    version += Tail("version");

    std::string locale = Head("defaultLocale", package);
    locale += "PackageLocale: " + std::string(kWingetLocale) + "\n";
    locale += "Publisher: " + YamlQuoted(package.publisher) + "\n";
    if (!package.publisherUrl.empty())
        locale += "PublisherUrl: " + YamlQuoted(package.publisherUrl) + "\n";
    locale += "PackageName: " + YamlQuoted(package.name) + "\n";
    locale += "License: " + YamlQuoted(package.license) + "\n";
    locale += "ShortDescription: " + YamlQuoted(package.shortDescription) + "\n";
    locale += Tail("defaultLocale");

    std::string installer = Head("installer", package);
    // Two levels of quoting meet here: once C++ and YAML have undone theirs, the switch reads
    // -instdir "<INSTALLPATH>". The inner quotes keep a path with blanks together as one argument
    // when winget puts it in place of the token.
    installer +=
        "InstallerType: exe\n"
        "Scope: machine\n"
        "InstallModes:\n"
        "- interactive\n"
        "- silent\n"
        "- silentWithProgress\n"
        "InstallerSwitches:\n"
        "  Silent: \"-quiet\"\n"
        "  SilentWithProgress: \"-quiet\"\n"
        "  InstallLocation: \"-instdir \\\"<INSTALLPATH>\\\"\"\n"
        "  Log: \"-log \\\"<LOGPATH>\\\"\"\n"
        "ExpectedReturnCodes:\n";
    // The entry for 1618 gives "- InstallerReturnCode: 1618" and, indented as part of the same
    // item, "ReturnResponse: installInProgress".
    for (const ReturnCode& code : kReturnCodes) {
        installer += "- InstallerReturnCode: " + std::to_string(code.status) +
                     "\n  ReturnResponse: " + code.response + "\n";
    }
    installer += "UpgradeBehavior: install\n";
    // Name, publisher and version repeat the values used above, so the entry winget looks for
    // among installed programs agrees with the package's own description.
    installer += "AppsAndFeaturesEntries:\n";
    installer += "- DisplayName: " + YamlQuoted(package.name) + "\n";
    installer += "  Publisher: " + YamlQuoted(package.publisher) + "\n";
    installer += "  DisplayVersion: " + YamlQuoted(package.version) + "\n";
    installer += "  ProductCode: " + YamlQuoted(package.productCode) + "\n";
    installer += "InstallationMetadata:\n";
    installer += "  DefaultInstallLocation: " + YamlQuoted(package.defaultInstallLocation) + "\n";
    installer += "Installers:\n";
    installer += "- Architecture: x86\n";
    installer += "  InstallerUrl: " + YamlQuoted(package.installerUrl) + "\n";
    installer += "  InstallerSha256: " + YamlQuoted(package.installerSha256) + "\n";
    installer += Tail("installer");

    return {{id + ".yaml", version},
            {id + ".locale." + std::string(kWingetLocale) + ".yaml", locale},
            {id + ".installer.yaml", installer}};
}

}  // namespace qs
