#include "pack/core/script_writer.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/core/product_files.h"
#include "base/core/text.h"
#include "log/core/log_lines.h"
#include "base/core/file_names.h"
#include "wizard/core/wizard_rules.h"

namespace qs {
namespace {

// The folders of the installation, each with the lines that place its files.
struct Folder {
    std::string name;
    std::vector<std::string> plainFiles;  // relative to the product folder and the installation
    std::vector<std::pair<std::string, std::string>> x64Files;  // source, target
    std::set<std::string> children;                             // names of sub-folders
};

class Writer {
  public:
    explicit Writer(const LeadBytes& leadBytes) : lead_(leadBytes) {}

    WrittenScript Write(const std::vector<PackageEntry>& product) {
        folders_[""];
        std::set<std::string> names;
        for (const PackageEntry& entry : product) names.insert(Key(entry.name));
        for (const PackageEntry& entry : product) Take(entry);

        const bool hasProduct = names.count(Key(kProductExeName)) != 0;
        if (hasProduct) Line(LinePrefix(LineKind::FileCopy), kProductExeName, kProductExeName);
        Line(LinePrefix(LineKind::FileCopy), std::string(kSetupExeName) + " > " + kUninstallerName,
             kSetupExeName);
        WriteFolder("", hasProduct);

        bool note = false;
        for (const char* settings : kCarriedSettingsFiles) {
            if (names.count(Key(settings)) != 0) continue;
            if (!note) {
                script_.text +=
                    "# Settings that setup carries over from beside a single-file package: the "
                    "uninstaller removes them.\r\n";
                note = true;
            }
            Line(LinePrefix(LineKind::FileOverwrite), settings, settings);
        }
        return std::move(script_);
    }

  private:
    void Take(const PackageEntry& entry) {
        const std::string& name = entry.name;
        if (!IsInstallable(name)) return;
        std::string_view target = name;
        const bool x64 = StartsWith(AsciiLower(name), AsciiLower(kX64Folder) + "\\");
        if (x64) target.remove_prefix(sizeof kX64Folder);
        if (entry.folder) {
            // The x64 folder itself is no folder of the installation.
            if (!EqualsIgnoreCase(name, kX64Folder)) AddFolder(std::string(target));
            return;
        }
        if (Parent(target).empty() && IsPackageOwnFile(target) && !x64) return;
        AddFolder(std::string(Parent(target)));
        Folder& folder = folders_[Key(Parent(target))];
        if (x64) {
            folder.x64Files.emplace_back(name, std::string(target));
        } else {
            folder.plainFiles.push_back(name);
        }
    }

    bool IsInstallable(const std::string& name) {
        // Every segment: the name's own, and those of the folders above it.
        for (std::string_view rest = name; !rest.empty(); rest = Parent(rest)) {
            std::string why = WhyNotAWindowsName(Last(rest), lead_);
            if (!why.empty()) {
                script_.refused.push_back({name, "Windows cannot hold this name (" + why + ")"});
                return false;
            }
        }
        return true;
    }

    void AddFolder(const std::string& name) {
        if (name.empty()) return;
        auto [folder, added] = folders_.try_emplace(Key(name));
        if (!added) return;
        folder->second.name = name;
        AddFolder(std::string(Parent(name)));
        folders_[Key(Parent(name))].children.insert(Key(name));
    }

    void WriteFolder(const std::string& key, bool productWritten) {
        Folder& folder = folders_[key];
        if (!key.empty()) Line(LinePrefix(LineKind::MakeDir), folder.name, folder.name);
        std::sort(folder.plainFiles.begin(), folder.plainFiles.end());
        std::sort(folder.x64Files.begin(), folder.x64Files.end());
        for (const std::string& file : folder.plainFiles) {
            if (key.empty() && productWritten && EqualsIgnoreCase(file, kProductExeName)) continue;
            Line(LinePrefix(LineKind::FileCopy), file, file);
        }
        for (const auto& [source, target] : folder.x64Files)
            Line(LinePrefix(LineKind::FileCopyX64), source + " > " + target, source);
        for (const std::string& child : folder.children) WriteFolder(child, productWritten);
        // The uninstaller removes the folders in the order of their lines, each
        // only when empty: this one is empty once its sub-folders are gone.
        if (!key.empty() && !folder.children.empty())
            Line(LinePrefix(LineKind::MakeDir), folder.name, folder.name);
    }

    // A line of the script; `name` is the product's file or folder it is for.
    void Line(std::string_view prefix, const std::string& payload, const std::string& name) {
        std::string line = std::string(prefix) + payload;
        if (line.size() > kMaxLinePiece) {
            for (const Refusal& refusal : script_.refused) {
                if (refusal.name == name) return;  // a folder named twice
            }
            script_.refused.push_back({name, "its line would have " + std::to_string(line.size()) +
                                                 " characters, over the " +
                                                 std::to_string(kMaxLinePiece) +
                                                 " that setup reads"});
            return;
        }
        script_.text += line + "\r\n";
    }

    std::string Key(std::string_view name) const { return NameKey(name, lead_); }
    std::string_view Parent(std::string_view name) const {
        size_t last = LastSeparator(name, lead_);
        return last == std::string_view::npos ? std::string_view{} : name.substr(0, last);
    }
    std::string_view Last(std::string_view name) const {
        size_t last = LastSeparator(name, lead_);
        return last == std::string_view::npos ? name : name.substr(last + 1);
    }

    const LeadBytes& lead_;
    std::map<std::string, Folder> folders_;
    WrittenScript script_;
};

}  // namespace

bool IsPackageOwnFile(std::string_view name) {
    return EqualsIgnoreCase(name, kSetupExeName) || EqualsIgnoreCase(name, kUninstallLogName) ||
           EqualsIgnoreCase(name, kAgreementFile);
}

WrittenScript WriteInstallScript(const std::vector<PackageEntry>& product,
                                 const LeadBytes& leadBytes) {
    return Writer(leadBytes).Write(product);
}

}  // namespace qs
