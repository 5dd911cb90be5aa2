// qspack: the publisher's tool. It checks a setup package against the rules of
// the very setup that will run it, shows what a fresh installation does, builds
// a package from a folder of the product's files, and ships a package as one
// self-extracting file.
//
// Exit status: 0 when all is well, 1 when the package has errors, 2 on wrong
// usage or a package (or file) that cannot be read or written.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/core/product_files.h"
#include "base/core/text.h"
#include "base/core/file_names.h"
#include "pack/core/installation_plan.h"
#include "pack/core/package_check.h"
#include "pack/core/pe_image.h"
#include "pack/core/plan_report.h"
#include "pack/core/script_writer.h"
#include "pack/core/sfx_layout.h"
#include "pack/tool/package_folder.h"
#include "pack/tool/tool_platform.h"

namespace fs = std::filesystem;

namespace qs {
namespace {

constexpr int kOk = 0;
constexpr int kPackageErrors = 1;
constexpr int kUsage = 2;

constexpr char kStubFile[] = "qssfx.exe";
// A cabinet's offsets are 32-bit.
constexpr uint64_t kMaxCabinetBytes = 0x7FFFFFFF;

constexpr char kUsageText[] =
    "usage: qspack check PACKAGE_DIR [--code-page N]\n"
    "       qspack plan PACKAGE_DIR [--json] [--32] [--code-page N]\n"
    "       qspack build PRODUCT_DIR --out PACKAGE_DIR [--setup setup.exe] [--code-page N]\n"
    "       qspack sfx PACKAGE_DIR --out FILE.exe [--stub qssfx.exe] [--force] [--code-page N]\n"
    "\n"
    "  check  the package as setup will see it: every finding as FILE:LINE: error|warning\n"
    "  plan   what a fresh installation does, in order, and what the uninstaller removes\n"
    "  build  a package from a folder of the product's files, then check it\n"
    "  sfx    the package as one self-extracting file (not when check finds errors,\n"
    "         unless --force)\n"
    "\n"
    "setup.exe and qssfx.exe are taken from beside qspack unless named. Names are read\n"
    "as a Windows whose ANSI code page is N reads them (1252 unless named; 932, 936,\n"
    "949 and 950 are double-byte); the script is written in that code page.\n"
    "Exit status: 0 all is well, 1 errors in the package, 2 wrong usage or unreadable.\n";

int Usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "qspack: " << problem << "\n";
    std::cerr << kUsageText;
    return kUsage;
}

int Fails(const std::string& problem) {
    std::cerr << "qspack: " << problem << "\n";
    return kUsage;
}

// Western European Windows: the code page that most publishers' users have.
constexpr int kDefaultCodePage = 1252;

struct Options {
    std::string command;
    std::string folder;
    std::string out;
    std::string setup;
    std::string stub;
    bool json = false;
    bool windows32 = false;
    bool force = false;
    // The ANSI code page of the Windows that installs the package: the names of
    // the package folder are read in it, and the script is written in it.
    int codePage = kDefaultCodePage;
    LeadBytes leadBytes = *CodePageLeadBytes(kDefaultCodePage);
};

std::optional<Options> ParseOptions(int argc, char** argv, std::string& problem) {
    Options options;
    if (argc < 3) {
        problem = argc < 2 ? "" : "no folder given";
        return std::nullopt;
    }
    options.command = argv[1];
    options.folder = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                problem = arg + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--32") {
            options.windows32 = true;
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "--out") {
            if (!value(options.out)) return std::nullopt;
        } else if (arg == "--setup") {
            if (!value(options.setup)) return std::nullopt;
        } else if (arg == "--stub") {
            if (!value(options.stub)) return std::nullopt;
        } else if (arg == "--code-page") {
            std::string number;
            if (!value(number)) return std::nullopt;
            std::optional<LeadBytes> leadBytes;
            if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos &&
                number.size() < 6) {
                leadBytes = CodePageLeadBytes(std::stoi(number));
            }
            if (!leadBytes) {
                problem = "no ANSI code page of Windows is numbered " + number;
                return std::nullopt;
            }
            options.codePage = std::stoi(number);
            options.leadBytes = *leadBytes;
        } else {
            problem = "unknown option " + arg;
            return std::nullopt;
        }
    }
    return options;
}

// Prints the findings and a closing count; true when there were errors.
bool Report(const std::vector<Finding>& findings) {
    size_t errors = 0, warnings = 0;
    for (const Finding& finding : findings) {
        std::cout << FormatFinding(finding) << "\n";
        (finding.severity == Severity::Error ? errors : warnings)++;
    }
    std::cout << "qspack: " << errors << (errors == 1 ? " error, " : " errors, ") << warnings
              << (warnings == 1 ? " warning" : " warnings") << "\n";
    return errors != 0;
}

std::optional<PackageFolder> ReadFolder(const std::string& folder, int codePage) {
    std::string error;
    std::optional<PackageFolder> package = ReadPackageFolder(folder, codePage, error);
    if (!package) std::cerr << "qspack: cannot read " << folder << ": " << error << "\n";
    return package;
}

// What the package folder's own names tell: an entry that the code page has no
// name for is never copied by setup.
std::vector<Finding> NameFindings(const PackageFolder& folder, int codePage) {
    std::vector<Finding> findings;
    for (const fs::path& name : folder.unnamed) {
        findings.push_back({name.generic_string(), 1, Severity::Error,
                            "code page " + std::to_string(codePage) +
                                " has no character for part of this name, so on a Windows of "
                                "that code page setup finds no name to copy it by, and no line "
                                "installs it. Rename it (or name the users' code page with "
                                "--code-page)."});
    }
    return findings;
}

// The package folder checked as setup will see it.
std::vector<Finding> CheckFolder(const PackageFolder& folder, const PackageIndex& package,
                                 int codePage) {
    std::vector<Finding> findings = NameFindings(folder, codePage);
    for (Finding& finding : CheckPackage(package)) findings.push_back(std::move(finding));
    return findings;
}

int Check(const Options& options) {
    std::optional<PackageFolder> folder = ReadFolder(options.folder, options.codePage);
    if (!folder) return kUsage;
    PackageIndex package(folder->package, options.leadBytes);
    return Report(CheckFolder(*folder, package, options.codePage)) ? kPackageErrors : kOk;
}

int Plan(const Options& options) {
    std::optional<PackageFolder> folder = ReadFolder(options.folder, options.codePage);
    if (!folder) return kUsage;
    PackageIndex package(folder->package, options.leadBytes);
    std::string script;
    if (const PackageEntry* entry = package.Find(kUninstallLogName)) {
        if (!entry->folder) script = package.Read(*entry, size_t{64} << 20);
    }
    const std::vector<ScriptLine> lines = ReadScriptLines(script);
    const InstallationPlan plan = PlanInstallation(package, lines, {!options.windows32});
    // JSON is UTF-8 whatever the names' code page.
    std::cout << (options.json ? Utf8FromCodePage(PlanJson(plan), options.codePage)
                               : PlanText(plan));
    if (HasErrors(CheckFolder(*folder, package, options.codePage))) {
        std::cerr << "qspack: the package has errors; qspack check " << options.folder
                  << " tells them\n";
        return kPackageErrors;
    }
    return kOk;
}

// A file that comes with the tool, unless the command line names one.
std::string CompanionFile(const std::string& given, const char* name) {
    if (!given.empty()) return given;
    const std::string folder = ToolFolder();
    return folder.empty() ? std::string(name) : (fs::path(folder) / name).string();
}

bool IsInside(const fs::path& inner, const fs::path& outer) {
    std::error_code error;
    fs::path a = fs::weakly_canonical(inner, error);
    fs::path b = fs::weakly_canonical(outer, error);
    auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return mismatch.first == b.end();
}

int Build(const Options& options) {
    if (options.out.empty()) return Usage("build needs --out PACKAGE_DIR");
    const fs::path product = options.folder;
    const fs::path out = options.out;
    std::error_code error;
    if (!fs::is_directory(product, error)) return Fails(options.folder + ": no such folder");
    if (fs::exists(out, error) && !(fs::is_directory(out, error) && fs::is_empty(out, error)))
        return Fails(options.out + ": exists and is not an empty folder");
    if (IsInside(out, product) || IsInside(product, out))
        return Fails("the package folder and the product folder must lie apart");
    const std::string setup = CompanionFile(options.setup, kSetupExeName);
    if (!fs::is_regular_file(setup, error))
        return Fails(setup + ": no such file (--setup names it)");

    std::optional<PackageFolder> folder = ReadFolder(options.folder, options.codePage);
    if (!folder) return kUsage;
    const WrittenScript script = WriteInstallScript(folder->package.entries, options.leadBytes);

    fs::create_directories(out, error);
    if (error) return Fails(options.out + ": " + error.message());
    for (const PackageEntry& entry : folder->package.entries) {
        bool refused = false;
        for (const Refusal& refusal : script.refused) refused |= refusal.name == entry.name;
        if (refused) continue;
        // The package's own setup and script come from here, not from the product.
        if (EqualsIgnoreCase(entry.name, kSetupExeName) ||
            EqualsIgnoreCase(entry.name, kUninstallLogName)) {
            continue;
        }
        const fs::path& source = folder->paths->at(entry.name);
        const fs::path target = out / fs::relative(source, product, error);
        if (error) return Fails(source.string() + ": " + error.message());
        if (entry.folder) {
            fs::create_directories(target, error);
        } else {
            fs::create_directories(target.parent_path(), error);
            if (!error) fs::copy_file(source, target, error);
        }
        if (error) return Fails(target.string() + ": " + error.message());
    }
    fs::copy_file(setup, out / kSetupExeName, error);
    if (error) return Fails((out / kSetupExeName).string() + ": " + error.message());
    {
        std::ofstream file(out / kUninstallLogName, std::ios::binary);
        file << script.text;
        if (!file.flush()) return Fails((out / kUninstallLogName).string() + ": cannot be written");
    }

    std::vector<Finding> findings = NameFindings(*folder, options.codePage);
    for (const Refusal& refusal : script.refused)
        findings.push_back({refusal.name, 1, Severity::Error, "not installed: " + refusal.reason});
    std::optional<PackageFolder> built = ReadFolder(options.out, options.codePage);
    if (!built) return kUsage;
    PackageIndex package(built->package, options.leadBytes);
    for (Finding& finding : CheckPackage(package)) findings.push_back(std::move(finding));
    return Report(findings) ? kPackageErrors : kOk;
}

int Sfx(const Options& options) {
    if (options.out.empty()) return Usage("sfx needs --out FILE.exe");
    std::optional<PackageFolder> folder = ReadFolder(options.folder, options.codePage);
    if (!folder) return kUsage;
    PackageIndex package(folder->package, options.leadBytes);
    const std::vector<Finding> findings = CheckFolder(*folder, package, options.codePage);
    if (HasErrors(findings)) {
        Report(findings);
        if (!options.force) {
            std::cerr << "qspack: the package has errors, so no single file is made of it "
                         "(--force makes it all the same)\n";
            return kPackageErrors;
        }
    }

    const std::string stubPath = CompanionFile(options.stub, kStubFile);
    std::string stub;
    {
        std::ifstream file(stubPath, std::ios::binary);
        if (!file) return Fails(stubPath + ": cannot be read (--stub names the unpacking stub)");
        stub.assign(std::istreambuf_iterator<char>(file), {});
    }
    std::optional<PeImage> image = ReadPeImage([&](uint64_t offset, size_t count) {
        return offset >= stub.size() ? std::string() : stub.substr(offset, count);
    });
    if (!image) return Fails(stubPath + ": is no Windows program");
    if (image->certificateSize != 0)
        return Fails(stubPath + ": is signed; sign the single file instead, once it is made");

    std::error_code error;
    std::vector<CabinetFile> files;
    for (const PackageEntry& entry : folder->package.entries) {
        if (entry.folder) continue;
        const fs::path& path = folder->paths->at(entry.name);
        files.push_back({path, entry.name, fs::relative(path, options.folder, error)});
        if (error) return Fails(path.string() + ": " + error.message());
    }
    const fs::path out = options.out;
    const fs::path cabinet = fs::path(options.out + ".cab.tmp");
    const fs::path partial = fs::path(options.out + ".tmp");
    const std::string cabinetError = WriteCabinet(cabinet.string(), files);
    if (!cabinetError.empty()) {
        fs::remove(cabinet, error);
        return Fails("the cabinet cannot be written: " + cabinetError);
    }
    const uint64_t cabinetSize = fs::file_size(cabinet, error);
    if (error || cabinetSize > kMaxCabinetBytes) {
        fs::remove(cabinet, error);
        return Fails("the package is too large for one cabinet (2 GiB)");
    }

    SfxPayload payload;
    {
        std::ifstream in(cabinet, std::ios::binary);
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(stub.data(), static_cast<std::streamsize>(stub.size()));
        const std::string padding(SfxPadding(stub.size(), cabinetSize), '\0');
        file.write(padding.data(), static_cast<std::streamsize>(padding.size()));
        payload.offset = stub.size() + padding.size();
        std::vector<char> buffer(1 << 20);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = static_cast<size_t>(in.gcount());
            payload.crc = Crc32(payload.crc, buffer.data(), got);
            payload.size += got;
            file.write(buffer.data(), static_cast<std::streamsize>(got));
        }
        const std::string trailer = EncodeSfxTrailer(payload);
        file.write(trailer.data(), static_cast<std::streamsize>(trailer.size()));
        if (!file.flush() || payload.size != cabinetSize) {
            file.close();
            fs::remove(partial, error);
            fs::remove(cabinet, error);
            return Fails(options.out + ": cannot be written");
        }
    }
    fs::remove(cabinet, error);
    fs::rename(partial, out, error);
    if (error) return Fails(options.out + ": " + error.message());
    if (!findings.empty() && !HasErrors(findings)) Report(findings);
    std::cout << options.out << ": " << fs::file_size(out, error) << " bytes, " << files.size()
              << " files (unpacking stub " << stub.size() << " bytes, cabinet " << cabinetSize
              << " bytes)\n";
    return HasErrors(findings) ? kPackageErrors : kOk;
}

}  // namespace
}  // namespace qs

int main(int argc, char** argv) {
    std::string problem;
    std::optional<qs::Options> options = qs::ParseOptions(argc, argv, problem);
    if (!options) return qs::Usage(problem);
    if (options->command == "check") return qs::Check(*options);
    if (options->command == "plan") return qs::Plan(*options);
    if (options->command == "build") return qs::Build(*options);
    if (options->command == "sfx") return qs::Sfx(*options);
    return qs::Usage("unknown command " + options->command);
}
