// Any bytes as the install script of a package: the check, the plan and its
// reports run through, and no finding carries a control character to the
// terminal that shows it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "code_pages.h"
#include "pack/core/installation_plan.h"
#include "pack/core/package_check.h"
#include "pack/core/plan_report.h"

using namespace qs;

// Wraps the input in a small in-memory package, then for each code page indexes that package,
// checks it and plans its installation from the same script bytes. The fixed files and folders
// give script lines something to name. An abort marks a broken rule.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto files = std::make_shared<std::map<std::string, std::string>>();
    (*files)["QshUnInst.log"] = std::string(reinterpret_cast<const char*>(data), size);
    (*files)["Qshot6.exe"] = "MZ";
    (*files)["setup.exe"] = "MZ";
    (*files)["readme.txt"] = "text";
    (*files)["help\\index.htm"] = "page";
    (*files)["x64\\QsThumb64.dll"] = "MZ";
    Package package;
    for (const auto& [name, bytes] : *files) package.entries.push_back({name, false, bytes.size()});
    package.entries.push_back({"help", true, 0});
    package.entries.push_back({"x64", true, 0});
    package.read = [files](const std::string& name, uint64_t offset, size_t count) {
        // The captured pointer keeps the map alive as long as the reader. A name the map lacks
        // gains an empty entry and so reads as empty.
        const std::string& bytes = (*files)[name];
        // substr throws for an offset past the end, hence the test; it cuts count to what is left.
        return offset >= bytes.size() ? std::string() : bytes.substr(offset, count);
    };
    for (const LeadBytes& leadBytes : fuzz::CodePages()) {
        PackageIndex index(package, leadBytes);
        for (const Finding& finding : CheckPackage(index)) {
            if (finding.line < 1) std::abort();
            for (char c : FormatFinding(finding)) {
                // Without the cast, bytes from 0x80 up would be negative where char is signed and
                // would count as control characters.
                if (static_cast<unsigned char>(c) < 32) std::abort();
            }
        }
        const std::vector<ScriptLine> lines = ReadScriptLines((*files)["QshUnInst.log"]);
        const InstallationPlan plan = PlanInstallation(index, lines, {true});
        for (char c : PlanJson(plan)) {
            // A newline passes here, unlike in a finding; a tab still aborts.
            if (static_cast<unsigned char>(c) < 32 && c != '\n') std::abort();
        }
    }
    return 0;
}
