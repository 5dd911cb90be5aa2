#include "pack/tool/winget_command.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/core/maker_site.h"
#include "base/core/product_files.h"
#include "base/core/product_keys.h"
#include "base/core/shortcut_names.h"
#include "install/core/registration.h"
#include "pack/core/pe_image.h"
#include "pack/core/sha256.h"
#include "pack/core/winget_manifest.h"
#include "pack/tool/single_file_reader.h"

namespace fs = std::filesystem;

namespace qs {
namespace {

constexpr char kWingetUsage[] =
    "qspack winget FILE.exe --url URL --out DIR --license TEXT --description TEXT [--id ID]";

constexpr int kOk = 0;
constexpr int kPackageErrors = 1;
constexpr int kUsage = 2;

// Where a fresh installation goes: the 32-bit Program Files folder, as setup
// finds it on 64-bit Windows.
constexpr char kProgramFilesVariable[] = "%ProgramFiles(x86)%";

struct WingetOptions {
    std::string file;
    std::string url;
    std::string out;
    std::string license;
    std::string description;
    std::string id = std::string(kWingetDefaultIdentifier);
};

int Usage(const std::string& problem) {
    std::cerr << "qspack: " << problem << "\nusage: " << kWingetUsage << "\n";
    return kUsage;
}

std::optional<WingetOptions> Parse(int argc, char** argv, std::string& problem) {
    WingetOptions options;
    std::vector<std::pair<const char*, std::string*>> named = {
        {"--url", &options.url},         {"--out", &options.out},
        {"--license", &options.license}, {"--description", &options.description},
        {"--id", &options.id},
    };
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* into = nullptr;
        for (auto& [name, value] : named) {
            if (arg == name) into = value;
        }
        if (into == nullptr && arg.rfind("--", 0) != 0 && options.file.empty()) {
            options.file = arg;
            continue;
        }
        if (into == nullptr) {
            problem = "unknown option " + arg;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            problem = arg + " needs a value";
            return std::nullopt;
        }
        *into = argv[++i];
    }
    if (options.file.empty()) problem = "winget needs the single file";
    for (const char* required : {"--url", "--out", "--license", "--description"}) {
        for (auto& [name, value] : named) {
            if (problem.empty() && std::string(name) == required && value->empty())
                problem = std::string("winget needs ") + required;
        }
    }
    if (!problem.empty()) return std::nullopt;
    return options;
}

std::optional<std::string> DigestOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Sha256 digest;
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        digest.Add(buffer.data(), static_cast<size_t>(in.gcount()));
    }
    return digest.HexDigest();
}

}  // namespace

int RunWinget(int argc, char** argv) {
    std::string problem;
    const std::optional<WingetOptions> options = Parse(argc, argv, problem);
    if (!options) return Usage(problem);

    std::string error;
    const std::optional<std::string> product =
        ReadFromSingleFile(options->file, kProductExeName, error);
    if (!product) {
        std::cerr << "qspack: " << options->file << ": " << error << "\n";
        return kPackageErrors;
    }
    const std::optional<PeImage> image = ReadPeImage([&](uint64_t offset, size_t count) {
        return offset >= product->size() ? std::string() : product->substr(offset, count);
    });
    if (!image || !image->fileVersion || image->fileVersion->major == 0) {
        std::cerr << "qspack: " << options->file << ": its " << kProductExeName
                  << " carries no version that setup can read, so setup refuses the package\n";
        return kPackageErrors;
    }
    const std::optional<std::string> digest = DigestOf(options->file);
    if (!digest) {
        std::cerr << "qspack: " << options->file << ": cannot be read\n";
        return kUsage;
    }

    WingetPackage package;
    package.identifier = options->id;
    package.version = DisplayVersion(*image->fileVersion);
    package.name = QS_PRODUCT_NAME;
    package.publisher = kPublisherName;
    package.publisherUrl = QS_MAKER_SITE;
    package.license = options->license;
    package.shortDescription = options->description;
    package.installerUrl = options->url;
    package.installerSha256 = *digest;
    package.productCode = kUninstallEntry;
    package.defaultInstallLocation =
        std::string(kProgramFilesVariable) + "\\" + std::string(kProductFolderName);
    const std::vector<std::string> breaches = WingetRuleBreaches(package);
    if (!breaches.empty()) {
        for (const std::string& breach : breaches)
            std::cerr << "qspack: winget's manifest schema " << kWingetManifestVersion << ": "
                      << breach << "\n";
        return kUsage;
    }

    std::error_code failure;
    fs::create_directories(options->out, failure);
    if (failure) return Usage(options->out + ": " + failure.message());
    for (const ManifestFile& manifest : WingetManifests(package)) {
        const fs::path path = fs::path(options->out) / manifest.name;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << manifest.text;
        if (!file.flush()) {
            std::cerr << "qspack: " << path.string() << ": cannot be written\n";
            return kUsage;
        }
        std::cout << path.string() << "\n";
    }
    std::cout << "qspack: " << package.identifier << " " << package.version
              << ", the manifests of winget's schema " << kWingetManifestVersion << "\n";
    return kOk;
}

}  // namespace qs
