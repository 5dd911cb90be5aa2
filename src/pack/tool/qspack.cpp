// qspack: the publisher's tool. It checks a setup package against the rules of
// the very setup that will run it, shows what a fresh installation or an
// upgrade does, builds a package from a folder of the product's files, ships a
// package as one self-extracting file, and writes the manifests that publish
// that file in winget's repository.
//
// Exit status: 0 when all is well (and for the help and version asked for), 1
// when the package has errors (or warnings, with --werror), 2 on wrong usage or
// a package (or file) that cannot be read or written. A command that fails
// leaves nothing at its output.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/core/file_names.h"
#include "base/core/product_files.h"
#include "base/core/setup_version.h"
#include "base/core/text.h"
#include "log/core/line_encoding.h"
#include "pack/core/installation_plan.h"
#include "pack/core/package_check.h"
#include "pack/core/pe_image.h"
#include "pack/core/plan_report.h"
#include "pack/core/script_writer.h"
#include "pack/core/sfx_layout.h"
#include "pack/core/version_info.h"
#include "pack/tool/command_line.h"
#include "pack/tool/package_folder.h"
#include "pack/tool/tool_platform.h"
#include "pack/tool/winget_command.h"

namespace fs = std::filesystem;

namespace qs {
namespace {

constexpr char kTool[] = "qspack";
constexpr char kStubFile[] = "qssfx.exe";
// A cabinet's offsets are 32-bit.
constexpr uint64_t kMaxCabinetBytes = 0x7FFFFFFF;
// Western European Windows: the code page that most publishers' users have.
constexpr int kDefaultCodePage = 1252;

// --- What every command shares ------------------------------------------------

int Fails(const std::string& problem) {
    std::cerr << "qspack: " << problem << "\n";
    return kUsage;
}

// How the command reads names, and how strictly it judges.
struct Settings {
    // The ANSI code page of the Windows that installs the package: the names of
    // the package folder are read in it, and the script is written in it.
    int codePage = kDefaultCodePage;
    LeadBytes leadBytes = LeadBytes::SingleByte();
    // The code page of the users' Windows, when the package's names are read
    // in UTF-8 all the same: what a Windows without the UTF-8 code page can
    // spell of them.
    int usersCodePage = kDefaultCodePage;
    bool werror = false;  // warnings fail as errors do

    // From here on the package's names are read in UTF-8.
    void ReadNamesInUtf8() {
        codePage = kUtf8CodePage;
        leadBytes = *CodePageLeadBytes(kUtf8CodePage);
    }

    bool Fail(const std::vector<Finding>& findings) const {
        return HasErrors(findings) || (werror && !findings.empty());
    }
};

std::optional<Settings> ReadSettings(const Invocation& invocation) {
    Settings settings;
    settings.werror = invocation.Has("--werror");
    const std::string number = invocation.Value("--code-page");
    if (number.empty() && !invocation.Has("--code-page")) {
        settings.leadBytes = *CodePageLeadBytes(kDefaultCodePage);
        return settings;
    }
    std::optional<LeadBytes> leadBytes;
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos &&
        number.size() < 6) {
        leadBytes = CodePageLeadBytes(std::stoi(number));
    }
    if (!leadBytes) {
        Fails("no ANSI code page of Windows is numbered " + number);
        return std::nullopt;
    }
    settings.codePage = settings.usersCodePage = std::stoi(number);
    settings.leadBytes = *leadBytes;
    return settings;
}

// Whether the package's script is UTF-8 throughout: it begins with the mark.
bool ScriptIsUtf8(const fs::path& packageFolder) {
    std::ifstream file(packageFolder / kUninstallLogName, std::ios::binary);
    char start[kUtf8Mark.size()] = {};
    file.read(start, sizeof start);
    return IsUtf8File(std::string_view(start, static_cast<size_t>(file.gcount())));
}

// Prints the findings and a closing count.
void Report(const std::vector<Finding>& findings) {
    size_t errors = 0, warnings = 0;
    for (const Finding& finding : findings) {
        std::cout << FormatFinding(finding) << "\n";
        (finding.severity == Severity::Error ? errors : warnings)++;
    }
    std::cout << "qspack: " << errors << (errors == 1 ? " error, " : " errors, ") << warnings
              << (warnings == 1 ? " warning" : " warnings") << "\n";
}

// A folder of the tool's own, removed with everything in it when it goes.
class ScratchFolder {
  public:
    // Made beside `near` (in the temporary folder when empty), so that it can
    // be renamed to a name there.
    static std::unique_ptr<ScratchFolder> Make(const fs::path& near, std::string& problem) {
        std::error_code error;
        const fs::path parent =
            near.empty() ? fs::temp_directory_path(error) : fs::absolute(near, error).parent_path();
        if (!error) fs::create_directories(parent, error);
        std::random_device random;
        for (int attempt = 0; attempt < 100 && !error; ++attempt) {
            const fs::path path =
                parent / (".qspack-" + near.filename().string() + "-" + std::to_string(random()));
            if (fs::create_directory(path, error))
                return std::unique_ptr<ScratchFolder>(new ScratchFolder(path));
        }
        problem = parent.string() + ": no folder can be made there" +
                  (error ? " (" + error.message() + ")" : "");
        return nullptr;
    }
    ~ScratchFolder() {
        std::error_code error;
        if (!path_.empty()) fs::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& Path() const { return path_; }
    // The folder is kept under this name from now on.
    void KeepAs(const fs::path& name, std::error_code& error) {
        fs::rename(path_, name, error);
        if (!error) path_.clear();
    }

  private:
    explicit ScratchFolder(fs::path path) : path_(std::move(path)) {}
    fs::path path_;
};

// A package read from its folder, or from a single file unpacked for it.
struct LoadedPackage {
    std::unique_ptr<ScratchFolder> unpacked;
    fs::path root;  // the folder it is read from
    // How its names are read: as the command line says, or in UTF-8 when its
    // script says so with the mark.
    Settings settings;
    PackageFolder folder;
    std::unique_ptr<PackageIndex> index;
};

std::unique_ptr<LoadedPackage> LoadPackage(const std::string& path, const Settings& settings) {
    auto loaded = std::make_unique<LoadedPackage>();
    fs::path folder = path;
    std::error_code error;
    std::string problem;
    if (fs::is_regular_file(path, error)) {
        loaded->unpacked = ScratchFolder::Make({}, problem);
        if (loaded->unpacked) problem = UnpackSingleFile(path, loaded->unpacked->Path());
        if (!problem.empty()) {
            Fails(path + ": " + problem);
            return nullptr;
        }
        folder = loaded->unpacked->Path();
    }
    loaded->root = folder;
    loaded->settings = settings;
    if (ScriptIsUtf8(folder)) loaded->settings.ReadNamesInUtf8();
    std::optional<PackageFolder> read =
        ReadPackageFolder(folder, loaded->settings.codePage, problem);
    if (!read) {
        Fails("cannot read " + path + ": " + problem);
        return nullptr;
    }
    loaded->folder = std::move(*read);
    loaded->index =
        std::make_unique<PackageIndex>(loaded->folder.package, loaded->settings.leadBytes);
    return loaded;
}

// The earlier version's package that --previous names, or null (and nothing
// wrong) without one.
bool LoadPrevious(const Invocation& invocation, const Settings& settings,
                  std::unique_ptr<LoadedPackage>& previous) {
    if (!invocation.Has("--previous")) return true;
    previous = LoadPackage(invocation.Value("--previous"), settings);
    return previous != nullptr;
}

// What the package folder's own names tell: an entry that the code page has no
// name for is never copied by setup.
std::vector<Finding> NameFindings(const PackageFolder& folder, int codePage) {
    std::vector<Finding> findings;
    for (const fs::path& name : folder.unnamed) {
        // Named as the package names its files, "\" between folders.
        std::string shown;
        for (const fs::path& part : name) shown += (shown.empty() ? "" : "\\") + part.string();
        findings.push_back({shown, 1, Severity::Error,
                            "code page " + std::to_string(codePage) +
                                " has no character for part of this name, so on a Windows of "
                                "that code page setup finds no name to copy it by, and no line "
                                "installs it. Rename it (or name the users' code page with "
                                "--code-page)."});
    }
    return findings;
}

// What a Windows without the UTF-8 code page makes of a package whose names are
// UTF-8: the names its code page cannot spell cannot be installed there.
std::vector<Finding> BeyondCodePageFindings(const PackageFolder& folder, const fs::path& root,
                                            const Settings& settings) {
    std::vector<Finding> findings;
    if (settings.codePage != kUtf8CodePage || settings.usersCodePage == kUtf8CodePage)
        return findings;
    const std::string codePage = std::to_string(settings.usersCodePage);
    for (const auto& [name, path] : *folder.paths) {
        std::error_code error;
        bool spelt = true;
        for (const fs::path& part : fs::relative(path, root, error))
            spelt = spelt && NameInCodePage(part, settings.usersCodePage).has_value();
        if (spelt || error) continue;
        findings.push_back(
            {name, 1, Severity::Warning,
             "code page " + codePage +
                 " has no character for part of this name, so the script is UTF-8: setup "
                 "installs it on Windows 10 version 1903 and later; on an earlier Windows of "
                 "code page " +
                 codePage +
                 " it cannot, and the installation ends incomplete (exit status 1603). Setup "
                 "programs of releases before UTF-8 scripts cannot read such a script."});
    }
    return findings;
}

// The package folder checked as setup will see it, and an upgrade from the
// earlier package.
std::vector<Finding> CheckFolder(const LoadedPackage& package, const std::string& previousName,
                                 const LoadedPackage* previous) {
    std::vector<Finding> findings = NameFindings(package.folder, package.settings.codePage);
    for (Finding& finding : BeyondCodePageFindings(package.folder, package.root, package.settings))
        findings.push_back(std::move(finding));
    const EarlierPackage earlier{previous ? *previous->index : *package.index, previousName};
    for (Finding& finding : CheckPackage(*package.index, previous ? &earlier : nullptr))
        findings.push_back(std::move(finding));
    return findings;
}

// A file that comes with the tool, unless the command line names one: beside
// the tool (a Windows installation, or a folder the publisher keeps them in),
// in the share folder beside its bin folder (an installation on Linux), or in
// the build tree's shipped 32-bit build beside the host build.
std::string CompanionFile(const std::string& given, const char* name, const char* option) {
    if (!given.empty()) return given;
    const fs::path tool = ToolFolder();
    std::string looked;
    for (const fs::path& candidate : {tool / name, tool.parent_path() / "share" / "qspack" / name,
                                      tool.parent_path() / "win32" / name}) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate.string();
        looked += (looked.empty() ? "" : ", ") + candidate.string();
    }
    Fails(std::string("no ") + name + " found (looked for " + looked + "); " + option +
          " names one");
    return {};
}

bool IsInside(const fs::path& inner, const fs::path& outer) {
    std::error_code error;
    fs::path a = fs::weakly_canonical(inner, error);
    fs::path b = fs::weakly_canonical(outer, error);
    auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return mismatch.first == b.end();
}

// SOURCE_DATE_EPOCH, the reproducible-builds convention: the latest time that
// the output may carry, in seconds since 1970 (UTC). False when it is set and no
// such number.
bool ReadSourceDateEpoch(std::optional<int64_t>& latest) {
    const char* value = std::getenv("SOURCE_DATE_EPOCH");
    if (value == nullptr) return true;
    const std::string text = value;
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        Fails("SOURCE_DATE_EPOCH is \"" + text + "\", no number of seconds since 1970");
        return false;
    }
    latest = std::stoll(text);
    return true;
}

// The time that the cabinet stores for a file: its own, or the latest time
// when it is later.
std::optional<int64_t> StoredTime(const fs::path& file, const std::optional<int64_t>& latest) {
    if (!latest) return std::nullopt;
    std::error_code error;
    const auto written = fs::last_write_time(file, error);
    if (error) return latest;
    const auto since1970 = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::file_clock::to_sys(written).time_since_epoch())
                               .count();
    return std::min<int64_t>(since1970, *latest);
}

// --- check --------------------------------------------------------------------

int Check(const Invocation& invocation, const Settings& settings) {
    std::unique_ptr<LoadedPackage> package = LoadPackage(invocation.operand, settings);
    std::unique_ptr<LoadedPackage> previous;
    if (!package || !LoadPrevious(invocation, settings, previous)) return kUsage;
    const std::vector<Finding> findings =
        CheckFolder(*package, invocation.Value("--previous"), previous.get());
    Report(findings);
    return settings.Fail(findings) ? kPackageErrors : kOk;
}

// --- plan ---------------------------------------------------------------------

int Plan(const Invocation& invocation, const Settings& settings) {
    std::unique_ptr<LoadedPackage> package = LoadPackage(invocation.operand, settings);
    std::unique_ptr<LoadedPackage> previous;
    if (!package || !LoadPrevious(invocation, settings, previous)) return kUsage;
    const std::vector<ScriptLine> lines = ReadScriptLines(ReadScript(*package->index));
    const TargetSystem system{!invocation.Has("--32")};
    std::optional<EarlierInstallation> earlier;
    if (previous) earlier = InstallationOf(*previous->index, system);
    const InstallationPlan plan =
        PlanInstallation(*package->index, lines, system, earlier ? &*earlier : nullptr);
    // JSON is UTF-8 whatever the names' code page.
    std::cout << (invocation.Has("--json")
                      ? Utf8FromCodePage(PlanJson(plan), package->settings.codePage)
                      : PlanText(plan));
    const std::vector<Finding> findings =
        CheckFolder(*package, invocation.Value("--previous"), previous.get());
    if (settings.Fail(findings)) {
        std::cerr << "qspack: the package has " << (HasErrors(findings) ? "errors" : "warnings")
                  << "; qspack check " << invocation.operand
                  << (previous ? " --previous " + invocation.Value("--previous") : "")
                  << " tells them\n";
        return kPackageErrors;
    }
    return kOk;
}

// --- build --------------------------------------------------------------------

// The product's version, as a note for the lines that delete what it dropped.
std::string DroppedIn(const PackageIndex& package) {
    const PackageEntry* product = package.Find(kProductExeName);
    std::optional<PeImage> image = product ? package.Image(*product) : std::nullopt;
    if (!image || !image->fileVersion) return "dropped in a later version";
    const ProductVersion& v = *image->fileVersion;
    return "dropped in " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
           std::to_string(v.build) + "." + std::to_string(v.revision);
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

// Copies the product's files into the package folder, with setup; the script
// is written afterwards.
bool CopyProduct(const PackageFolder& folder, const WrittenScript& script, const fs::path& product,
                 const fs::path& out, const std::string& setup) {
    std::error_code error;
    for (const PackageEntry& entry : folder.package.entries) {
        bool refused = false;
        for (const Refusal& refusal : script.refused) refused |= refusal.name == entry.name;
        if (refused) continue;
        // The package's own setup and script come from here, not from the product.
        if (EqualsIgnoreCase(entry.name, kSetupExeName) ||
            EqualsIgnoreCase(entry.name, kUninstallLogName)) {
            continue;
        }
        const fs::path& source = folder.paths->at(entry.name);
        const fs::path target = out / fs::relative(source, product, error);
        if (!error) {
            if (entry.folder) {
                fs::create_directories(target, error);
            } else {
                fs::create_directories(target.parent_path(), error);
                if (!error) fs::copy_file(source, target, error);
            }
        }
        if (error) {
            Fails(target.string() + ": " + error.message());
            return false;
        }
    }
    fs::copy_file(setup, out / kSetupExeName, error);
    if (error) {
        Fails((out / kSetupExeName).string() + ": " + error.message());
        return false;
    }
    return true;
}

int Build(const Invocation& invocation, const Settings& settings) {
    const fs::path product = invocation.operand;
    const fs::path out = invocation.Value("--out");
    const bool replace = invocation.Has("--replace");
    std::error_code error;
    if (!fs::is_directory(product, error)) return Fails(invocation.operand + ": no such folder");
    const bool outExists = fs::exists(out, error);
    if (outExists && !fs::is_directory(out, error))
        return Fails(out.string() + ": exists and is no folder");
    if (outExists && !fs::is_empty(out, error)) {
        if (!replace)
            return Fails(out.string() + ": exists and is not empty (--replace replaces it)");
        // What --replace deletes is a package, not whatever a mistyped name hits.
        if (!fs::is_regular_file(out / kUninstallLogName, error))
            return Fails(out.string() + ": holds no package (no QshUnInst.log) to replace");
    }
    if (IsInside(out, product) || IsInside(product, out))
        return Fails("the package folder and the product folder must lie apart");
    if (invocation.Has("--previous") && IsInside(invocation.Value("--previous"), out))
        return Fails("the earlier package must not lie in the package folder that replaces it");
    const std::string setup = CompanionFile(invocation.Value("--setup"), kSetupExeName, "--setup");
    if (setup.empty()) return kUsage;
    std::unique_ptr<LoadedPackage> previous;
    if (!LoadPrevious(invocation, settings, previous)) return kUsage;

    // The package is made beside its place and takes it only when it is sound:
    // a build that fails leaves nothing there, not even what was there before.
    int status = kUsage;
    auto leaveNothing = [&] {
        if (outExists) fs::remove_all(out, error);
        return status;
    };
    std::string problem;
    std::unique_ptr<ScratchFolder> made = ScratchFolder::Make(out, problem);
    if (!made) {
        Fails(problem);
        return leaveNothing();
    }
    std::optional<PackageFolder> folder = ReadPackageFolder(product, settings.codePage, problem);
    if (!folder) {
        Fails("cannot read " + invocation.operand + ": " + problem);
        return leaveNothing();
    }
    // Names that the users' code page cannot spell are written in UTF-8, in a
    // script that says so, when every name is UTF-8.
    Settings names = settings;
    if (!folder->unnamed.empty() && settings.codePage != kUtf8CodePage) {
        std::optional<PackageFolder> utf8 = ReadPackageFolder(product, kUtf8CodePage, problem);
        if (utf8 && utf8->unnamed.empty()) {
            names.ReadNamesInUtf8();
            folder = std::move(utf8);
        }
    }
    WrittenScript script = WriteInstallScript(folder->package.entries, names.leadBytes);
    if (!CopyProduct(*folder, script, product, made->Path(), setup) ||
        !WriteFile(made->Path() / kUninstallLogName, script.text)) {
        Fails((made->Path() / kUninstallLogName).string() + ": cannot be written");
        return leaveNothing();
    }
    if (previous) {
        // The lines that clear away what the earlier version left are found
        // against the package as written without them.
        std::unique_ptr<LoadedPackage> first = LoadPackage(made->Path().string(), settings);
        if (!first) return leaveNothing();
        const UpgradeLines upgrade =
            LinesForUpgrade(*previous->index, *first->index, DroppedIn(*first->index));
        script = WriteInstallScript(folder->package.entries, names.leadBytes, &upgrade);
        if (!WriteFile(made->Path() / kUninstallLogName, script.text)) {
            Fails((made->Path() / kUninstallLogName).string() + ": cannot be written");
            return leaveNothing();
        }
    }

    std::vector<Finding> findings = NameFindings(*folder, names.codePage);
    for (const Refusal& refusal : script.refused)
        findings.push_back({refusal.name, 1, Severity::Error, "not installed: " + refusal.reason});
    std::unique_ptr<LoadedPackage> built = LoadPackage(made->Path().string(), settings);
    if (!built) return leaveNothing();
    for (Finding& finding : CheckFolder(*built, invocation.Value("--previous"), previous.get()))
        findings.push_back(std::move(finding));
    Report(findings);
    if (settings.Fail(findings)) {
        std::cerr << "qspack: the package has " << (HasErrors(findings) ? "errors" : "warnings")
                  << ", so it is not made\n";
        status = kPackageErrors;
        return leaveNothing();
    }
    built.reset();
    if (outExists) fs::remove_all(out, error);
    if (!error) made->KeepAs(out, error);
    if (error) {
        Fails(out.string() + ": " + error.message());
        return leaveNothing();
    }
    return kOk;
}

// --- sfx ----------------------------------------------------------------------

// The stub stamped with the product's version, name and maker, as its
// download: what Explorer's Details tab, SmartScreen and package managers show.
// Empty, with the reason in `problem`, when it cannot be.
std::string StampedStub(std::string stub, const PackageIndex& package, const fs::path& out,
                        std::string& problem) {
    const PackageEntry* product = package.Find(kProductExeName);
    if (product == nullptr || product->folder) {
        problem = "the package has no Qshot6.exe to take the version from";
        return {};
    }
    const ByteRange readProduct = [&package, product](uint64_t offset, size_t count) {
        return package.package().read(product->name, offset, count);
    };
    std::optional<PeImage> image = ReadPeImage(readProduct);
    if (!image || !image->fileVersion) {
        problem = "Qshot6.exe has no version to stamp the single file with";
        return {};
    }
    const ByteRange readStub = [&stub](uint64_t offset, size_t count) {
        return offset >= stub.size() ? std::string() : stub.substr(offset, count);
    };
    // The stub's own strings stand where the product says nothing.
    VersionInfo info = ReadVersionInfo(readStub).value_or(VersionInfo{});
    const VersionInfo productInfo = ReadVersionInfo(readProduct).value_or(VersionInfo{});
    for (const char16_t* name : {u"CompanyName", u"ProductName", u"LegalCopyright"}) {
        if (std::optional<std::u16string> value = productInfo.String(name);
            value && !value->empty())
            info.Set(name, *value);
    }
    info.fileVersion = info.productVersion = *image->fileVersion;
    info.Set(u"FileDescription", info.String(u"ProductName").value_or(u"") + u" Setup");
    info.Set(u"FileVersion", VersionText(*image->fileVersion));
    info.Set(u"ProductVersion", VersionText(*image->fileVersion));
    info.Set(u"OriginalFilename", out.filename().u16string());
    problem = StampVersionInfo(stub, EncodeVersionInfo(info));
    return problem.empty() ? stub : std::string();
}

int Sfx(const Invocation& invocation, const Settings& settings) {
    const fs::path out = invocation.Value("--out");
    std::error_code error;
    // A single file that fails leaves nothing at its place, not even what was
    // there before: a pipeline that misses one exit status ships nothing.
    auto leaveNothing = [&](int status) {
        if (fs::is_regular_file(out, error)) fs::remove(out, error);
        return status;
    };
    std::unique_ptr<LoadedPackage> package = LoadPackage(invocation.operand, settings);
    if (!package) return leaveNothing(kUsage);
    const std::vector<Finding> findings = CheckFolder(*package, {}, nullptr);
    const bool force = invocation.Has("--force");
    if (settings.Fail(findings) || (!findings.empty() && !HasErrors(findings))) Report(findings);
    if (settings.Fail(findings) && !force) {
        std::cerr << "qspack: the package has " << (HasErrors(findings) ? "errors" : "warnings")
                  << ", so no single file is made of it (--force makes it all the same)\n";
        return leaveNothing(kPackageErrors);
    }
    std::optional<int64_t> latest;
    if (!ReadSourceDateEpoch(latest)) return leaveNothing(kUsage);

    const std::string stubPath = CompanionFile(invocation.Value("--stub"), kStubFile, "--stub");
    if (stubPath.empty()) return leaveNothing(kUsage);
    std::string stub;
    {
        std::ifstream file(stubPath, std::ios::binary);
        if (!file) {
            Fails(stubPath + ": cannot be read (--stub names the unpacking stub)");
            return leaveNothing(kUsage);
        }
        stub.assign(std::istreambuf_iterator<char>(file), {});
    }
    std::optional<PeImage> image = ReadPeImage([&](uint64_t offset, size_t count) {
        return offset >= stub.size() ? std::string() : stub.substr(offset, count);
    });
    if (!image) return leaveNothing(Fails(stubPath + ": is no Windows program"));
    if (image->certificateSize != 0) {
        return leaveNothing(
            Fails(stubPath + ": is signed; sign the single file instead, once it is made"));
    }
    std::string problem;
    std::string stamped = StampedStub(stub, *package->index, out, problem);
    if (stamped.empty()) {
        // A package forced through without a version keeps the stub's own.
        if (!force) return leaveNothing(Fails(stubPath + ": " + problem));
        std::cerr << "qspack: " << problem << "; the single file keeps the stub's version\n";
        stamped = stub;
    }

    std::vector<CabinetFile> files;
    for (const PackageEntry& entry : package->folder.package.entries) {
        if (entry.folder) continue;
        const fs::path& path = package->folder.paths->at(entry.name);
        files.push_back({path, StoredTime(path, latest), entry.name,
                         fs::relative(path, invocation.operand, error)});
        if (error) return leaveNothing(Fails(path.string() + ": " + error.message()));
    }
    const fs::path cabinet = fs::path(out.string() + ".cab.tmp");
    const fs::path partial = fs::path(out.string() + ".tmp");
    auto removeParts = [&] {
        fs::remove(cabinet, error);
        fs::remove(partial, error);
    };
    const std::string cabinetError = WriteCabinet(cabinet.string(), files);
    if (!cabinetError.empty()) {
        removeParts();
        return leaveNothing(Fails("the cabinet cannot be written: " + cabinetError));
    }
    const uint64_t cabinetSize = fs::file_size(cabinet, error);
    if (error || cabinetSize > kMaxCabinetBytes) {
        removeParts();
        return leaveNothing(Fails("the package is too large for one cabinet (2 GiB)"));
    }

    SfxPayload payload;
    {
        std::ifstream in(cabinet, std::ios::binary);
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(stamped.data(), static_cast<std::streamsize>(stamped.size()));
        const std::string padding(SfxPadding(stamped.size(), cabinetSize), '\0');
        file.write(padding.data(), static_cast<std::streamsize>(padding.size()));
        payload.offset = stamped.size() + padding.size();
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
            removeParts();
            return leaveNothing(Fails(out.string() + ": cannot be written"));
        }
    }
    fs::remove(cabinet, error);
    fs::rename(partial, out, error);
    if (error) {
        removeParts();
        return leaveNothing(Fails(out.string() + ": " + error.message()));
    }
    std::cout << out.string() << ": " << fs::file_size(out, error) << " bytes, " << files.size()
              << " files (unpacking stub " << stamped.size() << " bytes, cabinet " << cabinetSize
              << " bytes)\n";
    return kOk;
}

// --- The command table --------------------------------------------------------

template <int (*Run)(const Invocation&, const Settings&)>
int WithSettings(const Invocation& invocation) {
    std::optional<Settings> settings = ReadSettings(invocation);
    return settings ? Run(invocation, *settings) : kUsage;
}

const Option kCodePage = {
    "--code-page", "N",
    "read names as a Windows of ANSI code page N reads them, and write the script in it (1252 "
    "unless named; 874 and 1250 to 1258, the double-byte 932, 936, 949 and 950, or 65001: "
    "UTF-8)"};
const Option kWerror = {"--werror", nullptr, "warnings fail as errors do"};
const Option kPrevious = {
    "--previous", "OLD",
    "the earlier version's package folder, or its single file: judge an upgrade from its "
    "installation too (what is replaced, deleted, and left behind: an error)"};

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"check",
         "PACKAGE_DIR",
         "the package as setup will see it: every finding as FILE:LINE: error|warning",
         {kPrevious, kWerror, kCodePage},
         WithSettings<Check>},
        {"plan",
         "PACKAGE_DIR",
         "what a fresh installation (or an upgrade from --previous) does, in order, and what the "
         "uninstaller removes",
         {{"--json", nullptr, "the plan as JSON, for pipelines"},
          {"--32", nullptr, "for 32-bit Windows (64-bit unless named)"},
          kPrevious,
          kWerror,
          kCodePage},
         WithSettings<Plan>},
        {"build",
         "PRODUCT_DIR",
         "a package from a folder of the product's files, then checked; nothing is left at "
         "PACKAGE_DIR when it fails",
         {{"--out", "PACKAGE_DIR", "the package folder to make: new, or empty", true},
          {"--previous", "OLD",
           "the earlier version's package folder, or its single file: the script deletes what "
           "that version installed and this one does not, and what it deleted itself"},
          {"--replace", nullptr, "replace the package that PACKAGE_DIR holds"},
          {"--setup", "setup.exe",
           "the setup program to put into the package (the one that "
           "comes with qspack unless named)"},
          kWerror,
          kCodePage},
         WithSettings<Build>},
        {"sfx",
         "PACKAGE_DIR",
         "the package as one self-extracting file, stamped with the product's version, name and "
         "maker (not when check finds errors, unless --force); SOURCE_DATE_EPOCH caps the file "
         "times it stores",
         {{"--out", "FILE.exe", "the single file to make", true},
          {"--stub", "qssfx.exe",
           "the unpacking stub (the one that comes with qspack unless "
           "named)"},
          {"--force", nullptr, "make the file of a package with errors all the same"},
          kWerror,
          kCodePage},
         WithSettings<Sfx>},
        WingetCommand(),
    };
    return commands;
}

constexpr char kEpilogue[] =
    "setup.exe and qssfx.exe are those that come with qspack unless named: beside it,\n"
    "in ../share/qspack/, or in the build tree's 32-bit build.\n"
    "A script that begins with the UTF-8 mark names its files in UTF-8; build\n"
    "writes one so when a name is beyond the code page (or --code-page is 65001).\n"
    "Exit status: 0 all is well, 1 errors in the package (warnings too with --werror),\n"
    "2 wrong usage or something that cannot be read or written.\n";

}  // namespace
}  // namespace qs

int main(int argc, char** argv) {
    using namespace qs;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const Parsed parsed = ParseCommandLine(Commands(), args);
    const Command* command = parsed.invocation.command;
    switch (parsed.asked) {
        case Parsed::Asked::Run:
            return command->run(parsed.invocation);
        case Parsed::Asked::Help:
            std::cout << (command ? CommandUsage(kTool, *command)
                                  : ToolUsage(kTool, Commands(), kEpilogue));
            return kOk;
        case Parsed::Asked::Version:
            std::cout << "qspack " << QS_SETUP_VERSION_TEXT << "\n";
            return kOk;
        case Parsed::Asked::Wrong:
            break;
    }
    if (!parsed.problem.empty()) std::cerr << "qspack: " << parsed.problem << "\n";
    std::cerr << (command ? CommandUsage(kTool, *command)
                          : ToolUsage(kTool, Commands(), kEpilogue));
    return kUsage;
}
