#include "pack/tool/winget_command.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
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
#include "pack/tool/output_folder.h"
#include "pack/tool/single_file_reader.h"

namespace fs = std::filesystem;

namespace qs {
namespace {

// Where a fresh installation goes: the 32-bit Program Files folder, as setup
// finds it on 64-bit Windows.
constexpr char kProgramFilesVariable[] = "%ProgramFiles(x86)%";

// Feeds the file to the hash 1 MiB at a time, so its size does not matter to memory. The last read
// usually comes up short and sets the stream's fail state, yet gcount still tells how many bytes
// arrived: 2.5 MiB are added as 1, 1 and 0.5 MiB, and then the loop ends.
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

int RunWinget(const Invocation& invocation) {
    const std::string file = invocation.operand;
    const std::string out = invocation.Value("--out");

    std::string error;
    const std::optional<std::string> product = ReadFromSingleFile(file, kProductExeName, error);
    if (!product) {
        std::cerr << "qspack: " << file << ": " << error << "\n";
        return kPackageErrors;
    }
    const std::optional<PeImage> image = ReadPeImage([&](uint64_t offset, size_t count) {
        return offset >= product->size() ? std::string() : product->substr(offset, count);
    });
    if (!image || !image->fileVersion || image->fileVersion->major == 0) {
        std::cerr << "qspack: " << file << ": its " << kProductExeName
                  << " carries no version that setup can read, so setup refuses the package\n";
        return kPackageErrors;
    }
    const std::optional<std::string> digest = DigestOf(file);
    if (!digest) {
        std::cerr << "qspack: " << file << ": cannot be read\n";
        return kUsage;
    }

    WingetPackage package;
    package.identifier =
        invocation.Has("--id") ? invocation.Value("--id") : std::string(kWingetDefaultIdentifier);
    package.version = DisplayVersion(*image->fileVersion);
    package.name = QS_PRODUCT_NAME;
    package.publisher = kPublisherName;
    package.publisherUrl = QS_MAKER_SITE;
    package.license = invocation.Value("--license");
    package.shortDescription = invocation.Value("--description");
    package.installerUrl = invocation.Value("--url");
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

    // Made in a folder of the tool's own inside the output folder, then each
    // renamed into place: a link put at a manifest's name there is replaced,
    // never written through.
    const std::vector<ManifestFile> manifests = WingetManifests(package);
    std::string problem;
    std::unique_ptr<OutputFolder> made =
        OutputFolder::Beside(fs::path(out) / manifests[0].name, problem);
    if (!made) {
        std::cerr << "qspack: " << problem << "\n";
        return kUsage;
    }
    for (const ManifestFile& manifest : manifests) {
        std::unique_ptr<OutputFile> written = made->MakeFile(manifest.name, problem);
        if (!written || !written->Write(manifest.text.data(), manifest.text.size()) ||
            !written->Close()) {
            std::cerr << "qspack: "
                      << (problem.empty()
                              ? (made->Path() / manifest.name).string() + ": cannot be written"
                              : problem)
                      << "\n";
            return kUsage;
        }
    }
    for (const ManifestFile& manifest : manifests) {
        const fs::path path = fs::path(out) / manifest.name;
        if (!made->MoveOut(manifest.name, path, problem)) {
            std::cerr << "qspack: " << problem << "\n";
            return kUsage;
        }
        std::cout << path.string() << "\n";
    }
    std::cout << "qspack: " << package.identifier << " " << package.version
              << ", the manifests of winget's schema " << kWingetManifestVersion << "\n";
    return kOk;
}

// The options ending in true are those RunWinget reads without asking Has first; --id lacks it,
// and RunWinget puts in the default identifier.
Command WingetCommand() {
    return {
        "winget",
        "FILE.exe",
        "the manifests that publish the single file in winget's repository (its version and "
        "digest read from the file)",
        {{"--url", "URL", "where winget downloads the single file from", true},
         {"--out", "DIR", "the folder to write the three manifests into (made when missing)", true},
         {"--license", "TEXT", "the licence, as the manifest's License", true},
         {"--description", "TEXT", "a line about the product, as its ShortDescription", true},
         {"--id", "ID",
          "the package's identifier in winget's repository (Brackenfold.Quillshot6 unless "
          "named)"}},
        RunWinget};
}

}  // namespace qs
