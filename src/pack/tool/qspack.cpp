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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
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
#include "pack/tool/output_folder.h"
#include "pack/tool/package_folder.h"
#include "pack/tool/package_tree.h"
#include "pack/tool/tool_platform.h"
#include "pack/tool/winget_command.h"

namespace fs = std::filesystem;

namespace qs {
namespace {

constexpr char kTool[] = "qspack";
constexpr char kStubFile[] = "qssfx.exe";
// Files are copied, and cabinets made into single files, this much at a time.
constexpr size_t kCopyPiece = size_t{1} << 20;
// What a command makes in its output folder before it takes its place.
constexpr char kMadePackage[] = "package";
constexpr char kMadeCabinet[] = "cabinet";
constexpr char kMadeSingleFile[] = "single";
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
bool ScriptIsUtf8(const PackageTree& tree) {
    std::string ignored;
    std::unique_ptr<PackageFile> script = tree.OpenFile(kUninstallLogName, ignored);
    return script && IsUtf8File(script->Read(0, kUtf8Mark.size()));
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

// A package read from its folder, or from a single file unpacked for it.
struct LoadedPackage {
    std::unique_ptr<OutputFolder> unpacked;
    // How its names are read: as the command line says, or in UTF-8 when its
    // script says so with the mark.
    Settings settings;
    PackageFolder folder;
    std::unique_ptr<PackageIndex> index;
};

std::unique_ptr<LoadedPackage> LoadTree(std::shared_ptr<const PackageTree> tree,
                                        const Settings& settings,
                                        std::unique_ptr<OutputFolder> unpacked = nullptr) {
    auto loaded = std::make_unique<LoadedPackage>();
    loaded->unpacked = std::move(unpacked);
    loaded->settings = settings;
    if (ScriptIsUtf8(*tree)) loaded->settings.ReadNamesInUtf8();
    std::string problem;
    std::optional<PackageFolder> read = ReadPackageFolder(tree, loaded->settings.codePage, problem);
    if (!read) {
        Fails("cannot read " + tree->Path().string() + ": " + problem);
        return nullptr;
    }
    loaded->folder = std::move(*read);
    loaded->index =
        std::make_unique<PackageIndex>(loaded->folder.package, loaded->settings.leadBytes);
    return loaded;
}

std::unique_ptr<LoadedPackage> LoadPackage(const std::string& path, const Settings& settings) {
    std::error_code error;
    std::string problem;
    if (fs::is_regular_file(path, error)) {
        std::unique_ptr<OutputFolder> unpacked = OutputFolder::Temporary(problem);
        std::unique_ptr<PackageTree> tree;
        if (unpacked && unpacked->MakeFolder(kMadePackage, problem)) {
            problem = UnpackSingleFile(path, unpacked->Path() / kMadePackage);
            if (problem.empty()) tree = unpacked->OpenTree(kMadePackage, problem);
        }
        if (!tree) {
            Fails(path + ": " + problem);
            return nullptr;
        }
        return LoadTree(std::move(tree), settings, std::move(unpacked));
    }
    std::unique_ptr<PackageTree> tree = PackageTree::Open(path, problem);
    if (!tree) {
        Fails("cannot read " + problem);
        return nullptr;
    }
    return LoadTree(std::move(tree), settings);
}

// The earlier version's package that --previous names, or null (and nothing
// wrong) without one.
bool LoadPrevious(const Invocation& invocation, const Settings& settings,
                  std::unique_ptr<LoadedPackage>& previous) {
    if (!invocation.Has("--previous")) return true;
    previous = LoadPackage(invocation.Value("--previous"), settings);
    return previous != nullptr;
}

// What a Windows without the UTF-8 code page makes of a package whose names are
// UTF-8: the names its code page cannot spell cannot be installed there.
std::vector<Finding> BeyondCodePageFindings(const PackageFolder& folder, const Settings& settings) {
    std::vector<Finding> findings;
    if (settings.codePage != kUtf8CodePage || settings.usersCodePage == kUtf8CodePage)
        return findings;
    const std::string codePage = std::to_string(settings.usersCodePage);
    for (const auto& [name, relative] : *folder.paths) {
        bool spelt = true;
        for (const fs::path& part : relative)
            spelt = spelt && NameInCodePage(part, settings.usersCodePage).has_value();
        if (spelt) continue;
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
    std::vector<Finding> findings = LeftOutFindings(
        package.folder.leftOut, package.settings.codePage, package.settings.leadBytes);
    for (Finding& finding : BeyondCodePageFindings(package.folder, package.settings))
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

// A new file of the output folder with the bytes given.
bool WriteNewFile(OutputFolder& made, const fs::path& relative, const std::string& bytes) {
    std::string problem;
    std::unique_ptr<OutputFile> file = made.MakeFile(relative, problem);
    if (!file || !file->Write(bytes.data(), bytes.size()) || !file->Close()) {
        Fails(problem.empty() ? (made.Path() / relative).string() + ": cannot be written"
                              : problem);
        return false;
    }
    return true;
}

// A new file of the output folder with the bytes of the file opened, and its
// permission bits.
bool CopyNewFile(const PackageFile& from, OutputFolder& made, const fs::path& relative) {
    std::string problem;
    std::unique_ptr<OutputFile> file = made.MakeFile(relative, problem, from.Permissions());
    for (uint64_t offset = 0; file && offset < from.Size(); offset += kCopyPiece) {
        const std::string piece = from.Read(offset, kCopyPiece);
        if (piece.empty() || !file->Write(piece.data(), piece.size())) file.reset();
    }
    if (!file || !file->Close()) {
        Fails(problem.empty() ? (made.Path() / relative).string() + ": cannot be written"
                              : problem);
        return false;
    }
    return true;
}

// Copies the product's files into the package folder made, with setup; the
// script is written afterwards.
bool CopyProduct(const PackageFolder& folder, const WrittenScript& script, OutputFolder& made,
                 const std::string& setup) {
    std::string problem;
    for (const PackageEntry& entry : folder.package.entries) {
        bool refused = false;
        for (const Refusal& refusal : script.refused) refused |= refusal.name == entry.name;
        if (refused) continue;
        // The package's own setup and script come from here, not from the product.
        if (EqualsIgnoreCase(entry.name, kSetupExeName) ||
            EqualsIgnoreCase(entry.name, kUninstallLogName)) {
            continue;
        }
        const fs::path& relative = folder.paths->at(entry.name);
        const fs::path target = fs::path(kMadePackage) / relative;
        if (entry.folder) {
            if (made.MakeFolder(target, problem)) continue;
            Fails(problem);
            return false;
        }
        std::unique_ptr<PackageFile> source = folder.tree->OpenFile(relative, problem);
        if (!source || !made.MakeFolder(target.parent_path(), problem)) {
            Fails(problem);
            return false;
        }
        if (!CopyNewFile(*source, made, target)) return false;
    }
    // The setup that the publisher names is read as it is named.
    std::ifstream file(setup, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(file), {});
    std::error_code error;
    const auto permissions = static_cast<unsigned>(fs::status(setup, error).permissions());
    std::unique_ptr<OutputFile> copy =
        made.MakeFile(fs::path(kMadePackage) / kSetupExeName, problem, permissions & 0777);
    if (!file || !copy || !copy->Write(bytes.data(), bytes.size()) || !copy->Close()) {
        Fails(problem.empty() ? setup + ": cannot be copied into the package" : problem);
        return false;
    }
    return true;
}

// Whether the code page has no name for something the folder holds.
bool HasUnnamed(const PackageFolder& folder) {
    return std::any_of(folder.leftOut.begin(), folder.leftOut.end(),
                       [](const LeftOutEntry& e) { return e.why == LeftOutEntry::Why::NoName; });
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
    std::unique_ptr<OutputFolder> made = OutputFolder::Beside(out, problem);
    std::shared_ptr<const PackageTree> productTree = PackageTree::Open(product, problem);
    if (!made || !productTree || !made->MakeFolder(kMadePackage, problem)) {
        Fails(problem);
        return leaveNothing();
    }
    std::optional<PackageFolder> folder =
        ReadPackageFolder(productTree, settings.codePage, problem);
    if (!folder) {
        Fails("cannot read " + invocation.operand + ": " + problem);
        return leaveNothing();
    }
    // Names that the users' code page cannot spell are written in UTF-8, in a
    // script that says so, when every name is UTF-8.
    Settings names = settings;
    if (HasUnnamed(*folder) && settings.codePage != kUtf8CodePage) {
        std::optional<PackageFolder> utf8 = ReadPackageFolder(productTree, kUtf8CodePage, problem);
        if (utf8 && !HasUnnamed(*utf8)) {
            names.ReadNamesInUtf8();
            folder = std::move(utf8);
        }
    }
    const fs::path madeScript = fs::path(kMadePackage) / kUninstallLogName;
    WrittenScript script = WriteInstallScript(folder->package.entries, names.leadBytes);
    if (!CopyProduct(*folder, script, *made, setup) ||
        !WriteNewFile(*made, madeScript, script.text)) {
        return leaveNothing();
    }
    if (previous) {
        // The lines that clear away what the earlier version left are found
        // against the package as written without them.
        std::unique_ptr<PackageTree> firstTree = made->OpenTree(kMadePackage, problem);
        std::unique_ptr<LoadedPackage> first =
            firstTree ? LoadTree(std::move(firstTree), settings) : nullptr;
        if (!first) return leaveNothing();
        const UpgradeLines upgrade =
            LinesForUpgrade(*previous->index, *first->index, DroppedIn(*first->index));
        script = WriteInstallScript(folder->package.entries, names.leadBytes, &upgrade);
        if (!made->Remove(madeScript, problem)) {
            Fails(problem);
            return leaveNothing();
        }
        if (!WriteNewFile(*made, madeScript, script.text)) return leaveNothing();
    }

    std::vector<Finding> findings =
        LeftOutFindings(folder->leftOut, names.codePage, names.leadBytes);
    for (const Refusal& refusal : script.refused)
        findings.push_back({refusal.name, 1, Severity::Error, "not installed: " + refusal.reason});
    std::unique_ptr<PackageTree> builtTree = made->OpenTree(kMadePackage, problem);
    if (!builtTree) {
        Fails(problem);
        return leaveNothing();
    }
    std::unique_ptr<LoadedPackage> built = LoadTree(std::move(builtTree), settings);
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
    if (error || !made->MoveOut(kMadePackage, out, problem)) {
        Fails(error ? out.string() + ": " + error.message() : problem);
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
        if (!entry.folder) files.push_back({package->folder.paths->at(entry.name), entry.name});
    }
    // The cabinet and the single file are made in a folder of the tool's own
    // beside the output: nothing is written through a link put in the output
    // folder, and the single file takes its place whole.
    std::unique_ptr<OutputFolder> made = OutputFolder::Beside(out, problem);
    if (!made) return leaveNothing(Fails(problem));
    problem = WriteCabinet(*package->folder.tree, files, latest, *made, kMadeCabinet);
    if (!problem.empty()) return leaveNothing(Fails("the cabinet cannot be written: " + problem));
    std::unique_ptr<PackageFile> cabinet = made->OpenFile(kMadeCabinet, problem);
    if (!cabinet) return leaveNothing(Fails(problem));
    const uint64_t cabinetSize = cabinet->Size();
    if (cabinetSize > kMaxCabinetBytes)
        return leaveNothing(Fails("the package is too large for one cabinet (2 GiB)"));

    std::unique_ptr<OutputFile> single = made->MakeFile(kMadeSingleFile, problem);
    if (!single) return leaveNothing(Fails(problem));
    SfxPayload payload;
    const std::string padding(SfxPadding(stamped.size(), cabinetSize), '\0');
    payload.offset = stamped.size() + padding.size();
    bool written = single->Write(stamped.data(), stamped.size()) &&
                   single->Write(padding.data(), padding.size());
    while (written && payload.size < cabinetSize) {
        const std::string piece = cabinet->Read(payload.size, kCopyPiece);
        payload.crc = Crc32(payload.crc, piece.data(), piece.size());
        payload.size += piece.size();
        written = !piece.empty() && single->Write(piece.data(), piece.size());
    }
    const std::string trailer = EncodeSfxTrailer(payload);
    if (!written || !single->Write(trailer.data(), trailer.size()) || !single->Close())
        return leaveNothing(Fails(out.string() + ": cannot be written"));
    if (!made->MoveOut(kMadeSingleFile, out, problem)) return leaveNothing(Fails(problem));
    std::cout << out.string() << ": " << payload.offset + payload.size + trailer.size()
              << " bytes, " << files.size() << " files (unpacking stub " << stamped.size()
              << " bytes, cabinet " << cabinetSize << " bytes)\n";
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
