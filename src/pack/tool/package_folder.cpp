#include "pack/tool/package_folder.h"

#include <algorithm>
#include <set>

#include "base/core/file_names.h"
#include "pack/tool/tool_platform.h"

namespace qs {
namespace {

// The package's readers ask for a file's bytes piece by piece (a program's
// headers, then its resources): the file last asked for stays open.
struct OpenedFiles {
    std::shared_ptr<const PackageTree> tree;
    std::shared_ptr<std::map<std::string, std::filesystem::path>> paths;
    std::string name;
    std::unique_ptr<PackageFile> file;
};

}  // namespace

std::optional<PackageFolder> ReadPackageFolder(std::shared_ptr<const PackageTree> tree,
                                               int codePage, std::string& error) {
    namespace fs = std::filesystem;
    const std::optional<LeadBytes> leadBytes = CodePageLeadBytes(codePage);
    std::optional<std::vector<TreeEntry>> entries = tree->List(error);
    if (!entries || !leadBytes) {
        if (!leadBytes) error = "no code page " + std::to_string(codePage);
        return std::nullopt;
    }
    PackageFolder result;
    result.tree = tree;
    result.paths = std::make_shared<std::map<std::string, fs::path>>();
    // Folders left out, and so everything below them.
    std::set<fs::path> leftOutFolders;
    for (const TreeEntry& entry : *entries) {
        const bool folder = entry.kind == TreeEntryKind::Folder;
        if (leftOutFolders.count(entry.relative.parent_path()) != 0) {
            if (folder) leftOutFolders.insert(entry.relative);
            continue;
        }
        std::string name;
        std::string shown;
        std::optional<LeftOutEntry::Why> why;
        for (const fs::path& part : entry.relative) {
            shown += (shown.empty() ? "" : "\\") + part.string();
            std::optional<std::string> inCodePage = NameInCodePage(part, codePage);
            if (!inCodePage) {
                why = why.value_or(LeftOutEntry::Why::NoName);
                continue;
            }
            // A Linux name may hold "\", which Windows reads as a separator.
            if (LastSeparator(*inCodePage, *leadBytes) != std::string::npos)
                why = why.value_or(LeftOutEntry::Why::Divided);
            name += (name.empty() ? "" : "\\") + *inCodePage;
        }
        if (!why && entry.kind == TreeEntryKind::Link) why = LeftOutEntry::Why::Link;
        if (why) {
            result.leftOut.push_back({shown, *why});
            if (folder) leftOutFolders.insert(entry.relative);
            continue;
        }
        if (entry.kind != TreeEntryKind::File && !folder) continue;  // a socket, a device
        (*result.paths)[name] = entry.relative;
        result.package.entries.push_back({name, folder, entry.size});
    }
    std::sort(result.package.entries.begin(), result.package.entries.end(),
              [](const PackageEntry& a, const PackageEntry& b) { return a.name < b.name; });
    auto opened = std::make_shared<OpenedFiles>();
    opened->tree = tree;
    opened->paths = result.paths;
    result.package.read = [opened](const std::string& name, uint64_t offset, size_t count) {
        if (opened->name != name || !opened->file) {
            opened->file.reset();
            opened->name = name;
            auto found = opened->paths->find(name);
            if (found == opened->paths->end()) return std::string();
            // A file that has become a link, or no plain file, since the
            // folder was read is read as empty: never through the link.
            std::string ignored;
            opened->file = opened->tree->OpenFile(found->second, ignored);
            if (!opened->file) return std::string();
        }
        return opened->file->Read(offset, count);
    };
    return result;
}

}  // namespace qs
