/*
 * Walks a folder on disk and turns it into a Package: a sorted list of entries plus a reader that
 * opens files on demand. The walk fills the path map and the entries under the same names, and the
 * reader later looks paths up in that map. Contents are not held in memory.
 */
#include "pack/tool/package_folder.h"

#include <algorithm>
#include <fstream>

#include "pack/tool/tool_platform.h"

namespace qs {

std::optional<PackageFolder> ReadPackageFolder(const std::filesystem::path& folder, int codePage,
                                               std::string& error) {
    namespace fs = std::filesystem;
    PackageFolder result;
    result.paths = std::make_shared<std::map<std::string, fs::path>>();
    try {
        if (!fs::is_directory(folder)) {
            error = folder.string() + ": no such folder";
            return std::nullopt;
        }
        // A linked folder is not entered: a link may lead in a circle.
        for (auto it = fs::recursive_directory_iterator(folder);
             it != fs::recursive_directory_iterator(); ++it) {
            std::string name;
            bool named = true;
            const fs::path relative = fs::relative(it->path(), folder);
            // Converted part by part, so "bin/a.txt" becomes "bin\a.txt"; one part without a name
            // rejects the whole path.
            for (const fs::path& part : relative) {
                std::optional<std::string> inCodePage = NameInCodePage(part, codePage);
                if (!inCodePage) {
                    named = false;
                    break;
                }
                if (!name.empty()) name += '\\';
                name += *inCodePage;
            }
            if (!named) {
                result.unnamed.push_back(relative);
                // Nothing below an unnamed folder could be named either, so only the folder itself
                // is listed.
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            PackageEntry entry{name, it->is_directory(), 0};
            if (!entry.folder) {
                if (!it->is_regular_file()) continue;  // no file to carry: a socket, a device
                entry.size = it->file_size();
            }
            (*result.paths)[name] = it->path();
            result.package.entries.push_back(std::move(entry));
        }
    } catch (const fs::filesystem_error& e) {
        error = e.what();
        return std::nullopt;
    }
    // Directory iteration has no fixed order; sorting by bytes makes it repeatable.
    std::sort(result.package.entries.begin(), result.package.entries.end(),
              [](const PackageEntry& a, const PackageEntry& b) { return a.name < b.name; });
    // The reader shares ownership of the map, so it works even after the PackageFolder is gone.
    auto paths = result.paths;
    result.package.read = [paths](const std::string& name, uint64_t offset, size_t count) {
        auto found = paths->find(name);
        if (found == paths->end()) return std::string();
        std::ifstream file(found->second, std::ios::binary);
        // Also catches a file that did not open.
        if (!file.seekg(static_cast<std::streamoff>(offset))) return std::string();
        std::string bytes(count, '\0');
        file.read(bytes.data(), static_cast<std::streamsize>(count));
        // Reading 20 bytes at offset 90 of a 100-byte file returns 10.
        bytes.resize(static_cast<size_t>(file.gcount()));
        return bytes;
    };
    return result;
}

}  // namespace qs
