/*
 * Prepares the text behind shortcuts: a target without its outer quotes, a program group in one
 * spelling, and the folders that lead to it. ProgramGroupFolders splits at "\" only, so a group
 * written with "/" must go through NormalizeProgramGroup first.
 */
#include "install/core/shortcut_rules.h"

#include "base/core/text.h"

namespace qs {

std::string DropSurroundingQuotes(std::string_view target) {
    if (!target.empty() && target.front() == '"') target.remove_prefix(1);
    // Tested again for empty, since a target of one lone quote has nothing left by now.
    if (!target.empty() && target.back() == '"') target.remove_suffix(1);
    return std::string(target);
}

std::string NormalizeProgramGroup(std::string_view group, const LeadBytes& leadBytes) {
    constexpr std::string_view kTrimmed = " \t\r\n\\";
    std::string normal(group);
    for (size_t i = 0; i < normal.size(); i = leadBytes.Next(normal, i)) {
        if (normal[i] == '/' && !leadBytes.IsLead(normal[i])) normal[i] = '\\';
    }
    // Runs after the "/" are turned, so those at the ends go too: "/Tools/Shots/ " becomes
    // "Tools\Shots".
    size_t first = 0;
    while (first < normal.size() && !leadBytes.IsLead(normal[first]) &&
           kTrimmed.find(normal[first]) != std::string_view::npos) {
        ++first;
    }
    normal.erase(0, first);
    normal.resize(LengthWithoutTrailing(normal, kTrimmed, leadBytes));
    return normal;
}

std::vector<std::string> ProgramGroupFolders(std::string_view programs, std::string_view group,
                                             const LeadBytes& leadBytes) {
    std::vector<std::string> folders;
    std::string base = std::string(programs) + "\\";
    // Levels end at each "\" after the first character.
    const size_t second = group.empty() ? 0 : leadBytes.Next(group, 0);
    // Parents come before children: "A\B" under "P" gives "P\A", then "P\A\B" from the last push.
    for (size_t slash = FindFirstOf(group, "\\", leadBytes, second);
         slash != std::string_view::npos; slash = FindFirstOf(group, "\\", leadBytes, slash + 1)) {
        folders.push_back(base + std::string(group.substr(0, slash)));
    }
    folders.push_back(base + std::string(group));
    return folders;
}

}  // namespace qs
