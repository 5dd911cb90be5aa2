// The manifests that publish the single file in winget's repository: three
// YAML files of manifest schema 1.10.0 (version, default locale, installer),
// written from what the package says and what the publisher tells, and the
// schema's rules that they must keep.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qs {

inline constexpr std::string_view kWingetManifestVersion = "1.10.0";
inline constexpr std::string_view kWingetDefaultIdentifier = "Brackenfold.Quillshot6";
inline constexpr std::string_view kWingetLocale = "en-US";

struct WingetPackage {
    std::string identifier;  // PackageIdentifier: Publisher.Package
    std::string version;     // PackageVersion: as the Add/Remove Programs entry shows it
    std::string name;        // PackageName: the entry's DisplayName
    std::string publisher;   // the entry's Publisher
    std::string publisherUrl;
    std::string license;                 // which no package holds: the publisher tells it
    std::string shortDescription;        // the same
    std::string installerUrl;            // where winget downloads the single file
    std::string installerSha256;         // of the single file, 64 hexadecimal digits
    std::string productCode;             // the entry's key name, by which winget finds it installed
    std::string defaultInstallLocation;  // where a fresh installation goes, with variables
};

// What of the package breaks a rule of the schema: a required text that is
// missing, too short or too long (in characters of its UTF-8), or no
// well-formed UTF-8 (an overlong form, a surrogate, a sequence cut short), an identifier,
// version, address or digest that does not fit its pattern. One sentence each;
// none when the manifests may be written.
std::vector<std::string> WingetRuleBreaches(const WingetPackage& package);

struct ManifestFile {
    std::string name;  // <Id>.yaml, <Id>.locale.en-US.yaml, <Id>.installer.yaml
    std::string text;  // UTF-8, LF line ends
};

// The three manifests: the version's, the default locale's, the installer's.
// The installer is the single file: an "exe" for x86, installing for the whole
// machine, silent with "-quiet", into "-instdir" and logging to "-log" where
// winget asks, with the exit statuses that setup gives and what winget is to
// make of each, installed over an earlier version.
std::vector<ManifestFile> WingetManifests(const WingetPackage& package);

// A text of UTF-8 as a YAML double-quoted scalar that every reader reads back
// as the same text: quotes and backslashes escaped, and every character that
// YAML's printable set leaves out (C0 controls, DEL, C1 controls, U+FFFE and
// U+FFFF), that a reader takes for a line break (CR, LF, NEL, U+2028, U+2029)
// or for the start of a stream (the byte order mark); everything else as it
// is. A byte that is no UTF-8 is written as U+FFFD.
std::string YamlQuoted(std::string_view text);

}  // namespace qs
