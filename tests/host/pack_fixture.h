// A package in memory for the tests of the publisher tool: the demo package's
// files and script, to be broken one way at a time.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "pack/core/package.h"
#include "pe_builder.h"

namespace qs::test {

struct MemoryPackage {
    std::map<std::string, std::string> files;  // name ("\" between folders) -> bytes
    std::vector<std::string> script;           // the lines of QshUnInst.log
    std::string scriptEnd = "\r\n";            // what ends each line
    // When false, Make leaves the log out even if script has lines. When true, an empty script
    // still gives an empty log, and the log replaces an entry of that name in files.
    bool hasScript = true;

    // The package as the tool reads a folder: its files and their folders.
    Package Make() const {
        // A copy takes the log, so Make can stay const and a test can change the fixture and call
        // it again.
        std::map<std::string, std::string> all = files;
        std::string text;
        for (const std::string& line : script) text += line + scriptEnd;
        if (hasScript) all["QshUnInst.log"] = text;
        Package package;
        std::set<std::string> folders;
        for (const auto& [name, bytes] : all) {
            package.entries.push_back({name, false, bytes.size()});
            // Each prefix that ends before a "\" is a folder: "plugins\filters\b.flt" gives
            // "plugins" and "plugins\filters". The set drops the repeats from files in the same
            // folder. A folder without files never gets an entry.
            for (size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\', at + 1))
                folders.insert(name.substr(0, at));
        }
        for (const std::string& folder : folders) package.entries.push_back({folder, true, 0});
        // The reader is used after Make has returned, so it shares ownership of the bytes. This
        // moves all away, so it must come after the loop that fills the entries.
        auto shared = std::make_shared<std::map<std::string, std::string>>(std::move(all));
        package.read = [shared](const std::string& name, uint64_t offset, size_t count) {
            auto found = shared->find(name);
            // An unknown name and an offset at or past the end both read as empty; the check also
            // keeps substr from throwing. A count past the end is cut: offset 6 and count 10 in
            // the 10 bytes of readme.txt give 4 bytes.
            if (found == shared->end() || offset >= found->second.size()) return std::string();
            return found->second.substr(offset, count);
        };
        return package;
    }
};

inline MemoryPackage DemoPackage() {
    MemoryPackage p;
    p.files["setup.exe"] = MakePe({kMachineI386, false, ProductVersion{6, 0, 0, 0}});
    p.files["Qshot6.exe"] = MakePe({kMachineI386, false, ProductVersion{6, 30, 2, 0}});
    p.files["agreement.txt"] = "Licence agreement\r\n\r\nYou may use Quillshot.\r\n";
    p.files["HomePage.url"] =
        "[InternetShortcut]\r\nURL=http://www.brackenfold.com/qspro/home.asp?src=demo\r\n";
    p.files["readme.txt"] = "Read me.\r\n";
    p.files["Qshot6Man.chm"] = "help";
    p.files["help\\index.htm"] = "<p>index</p>";
    p.files["help\\editing.htm"] = "<p>editing</p>";
    p.files["x64\\QsThumb64.dll"] = MakePe({kMachineAmd64, true, ProductVersion{6, 30, 2, 0}});
    // The order matters: "Make Dir: help" stands before the pattern that copies into help, which
    // places nothing while that folder is missing. The numbers at the right are the line numbers
    // in the log, so an inserted line shifts those after it.
    p.script = {
        "File Copy: Qshot6.exe",                                    // 1
        "File Copy: setup.exe > QshUnInst.exe",                     // 2
        "File Copy: Qshot6Man.chm",                                 // 3
        "File Copy: readme.txt",                                    // 4
        "File Copy: HomePage.url",                                  // 5
        "Make Dir: help",                                           // 6
        "File Copy: help\\*.htm",                                   // 7
        "File Copy x64: x64\\QsThumb64.dll > QsThumb64.dll",        // 8
        "File Del: QsOld.dll | replaced by QsThumb64.dll in 6.30",  // 9
    };
    return p;
}

}  // namespace qs::test
