#include "install/core/shortcut_rules.h"

namespace qs {

std::string DropSurroundingQuotes(std::string_view target) {
    if (!target.empty() && target.front() == '"') target.remove_prefix(1);
    if (!target.empty() && target.back() == '"') target.remove_suffix(1);
    return std::string(target);
}

std::string NormalizeProgramGroup(std::string_view group) {
    std::string normal(group);
    for (char& c : normal) {
        if (c == '/') c = '\\';
    }
    auto trimmed = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\\';
    };
    size_t first = 0;
    while (first < normal.size() && trimmed(normal[first])) ++first;
    size_t last = normal.size();
    while (last > first && trimmed(normal[last - 1])) --last;
    return normal.substr(first, last - first);
}

std::vector<std::string> ProgramGroupFolders(std::string_view programs, std::string_view group) {
    std::vector<std::string> folders;
    std::string base = std::string(programs) + "\\";
    for (size_t slash = group.find('\\', 1); slash != std::string_view::npos;
         slash = group.find('\\', slash + 1)) {
        folders.push_back(base + std::string(group.substr(0, slash)));
    }
    folders.push_back(base + std::string(group));
    return folders;
}

}  // namespace qs
