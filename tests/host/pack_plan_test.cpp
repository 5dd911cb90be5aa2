/*
 * Builds small packages in memory and checks what the planner, the plan report, the script writer
 * and the package check make of them. A package is indexed, its script is split into numbered
 * lines, and index and lines together give a plan that lists placements, removal steps and
 * whatever would be left behind. The later tests close the loop: a script is written from a set of
 * files, put back into a package, then planned and checked like a hand-written one. The upgrade
 * test chains three such packages, where each script is derived from the package before it, so
 * they have to be built in order of release.
 */
#include "pack/core/installation_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "pack/core/package_check.h"
#include "pack/core/plan_report.h"
#include "pack/core/script_writer.h"
#include "pack_fixture.h"

namespace qs {
namespace {

using test::DemoPackage;
using test::MemoryPackage;

// Runs the whole path from a package in memory to its plan. The order of the members matters: they
// are initialised as declared, and index is built from package, so package has to stay above it.
// Lines and plan are filled in the constructor's body.
struct Planned {
    explicit Planned(const MemoryPackage& memory, bool windows64 = true)
        : package(memory.Make()), index(package, LeadBytes::SingleByte()) {
        std::string text;
        for (const std::string& line : memory.script) text += line + memory.scriptEnd;
        lines = ReadScriptLines(text);
        plan = PlanInstallation(index, lines, {windows64});
    }
    // Keeps the order of plan.files, so a comparison with a list of names checks the sequence of
    // placements as well as the set.
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const Placement& p : plan.files) targets.push_back(p.target);
        return targets;
    }
    Package package;
    PackageIndex index;
    std::vector<ScriptLine> lines;
    InstallationPlan plan;
};

using Names = std::vector<std::string>;

TEST(PlanInstallation, PlacesTheDemoPackageAndRemovesItAll) {
    Planned planned(DemoPackage());
    const InstallationPlan& plan = planned.plan;
    // The uninstall log first: it names everything before anything is placed.
    EXPECT_EQ(planned.Targets(),
              (Names{"QshUnInst.log", "Qshot6.exe", "QshUnInst.exe", "Qshot6Man.chm", "readme.txt",
                     "HomePage.url", "help\\editing.htm", "help\\index.htm", "QsThumb64.dll"}));
    EXPECT_EQ(plan.folders, Names{"help"});
    // An empty list ends the test here, before lines[0] is read.
    ASSERT_FALSE(plan.lines.empty());
    // The first line both makes the folder and has the log written, which is the case that
    // logAhead calls kOnLine. The log is then not what made the folder, so logMadeInstallFolder
    // stays false.
    EXPECT_TRUE(plan.lines[0].madeInstallFolder);
    EXPECT_TRUE(plan.lines[0].logWrittenAhead);
    EXPECT_EQ(plan.logAhead, LogAhead::kOnLine);
    EXPECT_FALSE(plan.logMadeInstallFolder);
    EXPECT_TRUE(plan.leftFiles.empty());
    EXPECT_TRUE(plan.leftFolders.empty());
    EXPECT_FALSE(plan.removal.back().folderStays);

    // On 32-bit Windows the x64 line places nothing.
    Planned planned32(DemoPackage(), false);
    // The nine targets above less QsThumb64.dll.
    EXPECT_EQ(planned32.Targets().size(), 8u);
}

// Each row replaces the demo package's script and lists what still gets placed when some lines
// come too early or match nothing. A failing line doesn't stop the script: in the first row the
// copy to QshUnInst.exe places nothing, and Qshot6.exe on the next line is placed all the same.
TEST(PlanInstallation, FollowsSetupThroughFailingLines) {
    struct Case {
        const char* what;
        std::vector<std::string> script;
        Names placed;
        bool logMakesFolder;
    };
    const Case cases[] = {
        // The renaming copy runs before any line has made the folder.
        {"renaming copy first",
         {"File Copy: setup.exe > QshUnInst.exe", "File Copy: Qshot6.exe"},
         {"QshUnInst.log", "Qshot6.exe"},
         false},
        // No line finds a file: only setup's copy of the log makes the folder.
        {"nothing found", {"Make Dir: help", "File Copy: missing.txt"}, {"QshUnInst.log"}, true},
        // A pattern whose target folder is missing places nothing of it.
        {"no sub-folder",
         {"File Copy: Qshot6.exe", "File Copy: help\\*.htm"},
         {"QshUnInst.log", "Qshot6.exe"},
         false},
        // A pattern matching only folders still makes the installation folder.
        {"folders only",
         {"File Copy: he*", "Make Dir: help", "File Copy: help\\*.htm"},
         {"QshUnInst.log", "help\\editing.htm", "help\\index.htm"},
         false},
    };
    // The last row traced: "he*" matches the folder help and no file, so nothing is placed, but
    // the installation folder now exists. "Make Dir: help" can therefore succeed, and the third
    // line finds its target folder and places both pages. In the second row the same "Make Dir:
    // help" comes before there is an installation folder, and no folder results from it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPackage package = DemoPackage();
        package.script = c.script;
        Planned planned(package);
        EXPECT_EQ(planned.Targets(), c.placed);
        EXPECT_EQ(planned.plan.logMadeInstallFolder, c.logMakesFolder);
        // Only the row where no line makes the folder expects kLast: the log then has no folder to
        // go to until setup's own step at the end makes one.
        EXPECT_EQ(planned.plan.logAhead, c.logMakesFolder ? LogAhead::kLast : LogAhead::kOnLine);
    }
}

// Setup replaces what is there when a line places a file: the earlier
// installation's, or one that an earlier line of the script placed, its own
// uninstall log among them.
TEST(PlanInstallation, ReplacesWhatAnEarlierLinePlaced) {
    MemoryPackage package = DemoPackage();
    package.files["a.txt"] = "a";
    package.files["b.txt"] = "b";
    package.script = {"File Copy: Qshot6.exe", "File Copy: setup.exe > QshUnInst.exe",
                      "File Copy: a.txt > same.txt", "File Copy: b.txt > same.txt",
                      "File Copy: QshUnInst.log"};
    Planned planned(package);
    const std::string text = PlanText(planned.plan);
    EXPECT_NE(
        text.find("  line 3    place same.txt from a.txt\n"
                  "  line 4    replace same.txt from b.txt\n"
                  "  line 5    replace QshUnInst.log\n"
                  "  setup     replace QshUnInst.log, the uninstall log with setup's shortcuts"),
        std::string::npos)
        << text;
    // The log, Qshot6.exe, QshUnInst.exe and same.txt: a replacement adds no second entry for its
    // target. The entry of same.txt keeps its place and names the later source, b.txt.
    ASSERT_EQ(planned.plan.files.size(), 4u);
    EXPECT_EQ(planned.plan.files[3].source, "b.txt");
}

// The removal in the uninstaller's order, as (line, what) for each file
// deleted and folder removed; line 0 is the uninstaller's own step.
std::vector<std::pair<int, std::string>> RemovalSequence(const InstallationPlan& plan) {
    std::vector<std::pair<int, std::string>> sequence;
    for (const RemovalStep& step : plan.removal) {
        // A step without a script line has a null pointer here and is given 0, which no script
        // line can have, as they count from 1.
        const int line = step.line ? step.line->number : 0;
        // This step is judged by folderStays and not by its list of names. A folder that stays
        // adds nothing to the sequence, so a test sees the removal of the folder only when it
        // really goes.
        if (step.kind == RemovalStep::Kind::RemoveInstallFolder) {
            if (!step.folderStays) sequence.emplace_back(line, "remove the installation folder");
            continue;
        }
        const bool folder = step.kind == RemovalStep::Kind::RemoveFolder;
        for (const std::string& name : step.removed)
            sequence.emplace_back(line, (folder ? "remove " : "delete ") + name);
    }
    return sequence;
}

// The links and folders of the log go before its files, the log goes once both
// passes have read it, and the running uninstaller, which every pass spares,
// goes last with the folder.
TEST(PlanRemoval, FollowsTheUninstallersOrder) {
    // Several lines name the same things in different ways, so that the result shows which line
    // gets to remove each of them.
    MemoryPackage package = DemoPackage();
    package.files["x.lnk"] = "link";
    package.script = {"File Copy: Qshot6.exe",
                      "File Copy: setup.exe > QshUnInst.exe",
                      "Make Dir: help",
                      "File Copy: x.lnk",
                      "Make Dir: help\\empty",
                      "Shell Link: C:\\Program Files (x86)\\Quillshot 6\\x.lnk",
                      "Shell Link: C:\\Elsewhere\\y.lnk",
                      "Made Dir: C:\\PROGRAM FILES (X86)\\Quillshot 6\\help\\empty",
                      "File Del: *.exe"};
    Planned planned(package);
    using Sequence = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(RemovalSequence(planned.plan), (Sequence{{6, "delete x.lnk"},
                                                       {8, "remove help\\empty"},
                                                       {8, "remove help"},
                                                       {1, "delete Qshot6.exe"},
                                                       {0, "delete QshUnInst.log"},
                                                       {0, "delete QshUnInst.exe"},
                                                       {0, "remove the installation folder"}}));
    EXPECT_TRUE(planned.plan.leftFiles.empty());
    EXPECT_TRUE(planned.plan.leftFolders.empty());
}

// The text is compared whole, so any change of wording, spacing or order in the report shows up
// here. The JSON is only searched for two fragments.
TEST(PlanReport, WritesThePlanAsTextAndJson) {
    MemoryPackage package = DemoPackage();
    package.script = {"File Copy: Qshot6.exe", "File Copy: setup.exe > QshUnInst.exe",
                      "File Copy: gone.txt"};
    Planned planned(package);
    EXPECT_EQ(PlanText(planned.plan),
              "A fresh installation on 64-bit Windows into C:\\Program Files (x86)\\Quillshot 6:\n"
              "  line 1    make the installation folder\n"
              "  setup     place QshUnInst.log, the uninstall log, written before anything is "
              "placed\n"
              "  line 1    place Qshot6.exe\n"
              "  line 2    place QshUnInst.exe from setup.exe\n"
              "  line 3    nothing more for gone.txt: the package has no such file (qspack check "
              "tells why)\n"
              "  setup     replace QshUnInst.log, the uninstall log with setup's shortcuts (then "
              "setup registers the product)\n"
              "The installation holds 3 file(s) in 0 sub-folder(s).\n"
              "Removal (the uninstaller, in its order):\n"
              "  line 1      delete Qshot6.exe\n"
              "  uninstaller delete QshUnInst.log\n"
              "  uninstaller delete QshUnInst.exe\n"
              "  uninstaller remove the installation folder\n"
              "Nothing of the installation is left.\n");
    const std::string json = PlanJson(planned.plan);
    EXPECT_NE(json.find("{\"line\": 2, \"action\": \"place\", \"path\": \"QshUnInst.exe\", "
                        "\"source\": \"setup.exe\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"left\": {\"files\": [], \"folders\": []}"), std::string::npos) << json;
    // 32-bit Windows has one Program Files.
    Planned planned32(package, false);
    const std::string text32 = PlanText(planned32.plan);
    // Only the heading is compared, up to the first line break, as it names both the Windows and
    // the folder.
    EXPECT_EQ(text32.substr(0, text32.find('\n')),
              "A fresh installation on 32-bit Windows into C:\\Program Files\\Quillshot 6:");
}

TEST(WriteInstallScript, WritesAScriptThatInstallsAndRemovesEveryFile) {
    // The tree has nested folders, x64 files at two depths and agreement.txt, which gets no line
    // in the script.
    MemoryPackage product;
    for (const char* name : {"Qshot6.exe", "readme.txt", "agreement.txt", "plugins\\a.flt",
                             "plugins\\filters\\b.flt", "plugins\\filters\\deep\\c.flt",
                             "x64\\QsThumb64.dll", "x64\\plugins\\a64.flt", "docs\\guide.htm"}) {
        product.files[name] = "x";
    }
    product.files["Qshot6.exe"] = test::MakePe({kMachineI386, false, ProductVersion{6, 1, 0, 0}});
    // The tree is listed as it is before any script exists, since the script is what gets written
    // from it.
    product.hasScript = false;
    Package tree = product.Make();
    const WrittenScript script = WriteInstallScript(tree.entries, LeadBytes::SingleByte());
    EXPECT_TRUE(script.refused.empty());
    // A folder's line stands before the files copied into it, because a copy into a missing folder
    // places nothing. Folders that have sub-folders are named again at the end, the deeper first,
    // so that plugins comes after plugins\filters. Folders without sub-folders, docs and deep, are
    // named once. The x64 files lose their first folder: x64\plugins\a64.flt goes to
    // plugins\a64.flt.
    EXPECT_EQ(script.text,
              "File Copy: Qshot6.exe\r\n"
              "File Copy: setup.exe > QshUnInst.exe\r\n"
              "File Copy: readme.txt\r\n"
              "File Copy x64: x64\\QsThumb64.dll > QsThumb64.dll\r\n"
              "Make Dir: docs\r\n"
              "File Copy: docs\\guide.htm\r\n"
              "Make Dir: plugins\r\n"
              "File Copy: plugins\\a.flt\r\n"
              "File Copy x64: x64\\plugins\\a64.flt > plugins\\a64.flt\r\n"
              "Make Dir: plugins\\filters\r\n"
              "File Copy: plugins\\filters\\b.flt\r\n"
              "Make Dir: plugins\\filters\\deep\r\n"
              "File Copy: plugins\\filters\\deep\\c.flt\r\n"
              "Make Dir: plugins\\filters\r\n"
              "Make Dir: plugins\r\n"
              "# Settings that setup carries over from beside a single-file package: the "
              "uninstaller removes them.\r\n"
              "File Overwrite: Qshot6.ini\r\n"
              "File Overwrite: Qshot6.reg\r\n");

    // As a package, with setup beside it, the script checks clean and the
    // uninstaller leaves nothing behind.
    MemoryPackage built = product;
    built.hasScript = true;
    // The script copies setup.exe to QshUnInst.exe, so the package has to hold it.
    built.files["setup.exe"] = test::MakePe({kMachineI386, false, ProductVersion{6, 0, 0, 0}});
    built.files["Qshot6Man.chm"] = "help";
    built.files["x64\\QsThumb64.dll"] = test::MakePe({kMachineAmd64, true, std::nullopt});
    built.files["x64\\plugins\\a64.flt"] = test::MakePe({kMachineAmd64, true, std::nullopt});
    built.files["agreement.txt"] = "Licence\r\n";
    // The script is written anew from this fuller list, as Qshot6Man.chm was not in the first
    // tree.
    Package withHelp = built.Make();
    built.script.clear();
    std::string text = WriteInstallScript(withHelp.entries, LeadBytes::SingleByte()).text;
    // Cuts the text at each line end and leaves the end out, because Planned adds one to every
    // line again. Text after the last line end would be dropped, so this relies on the script
    // ending with one.
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        built.script.push_back(text.substr(start, end - start));
    Planned planned(built);
    EXPECT_TRUE(planned.plan.leftFiles.empty());
    EXPECT_TRUE(planned.plan.leftFolders.empty());
    PackageIndex index(planned.package, LeadBytes::SingleByte());
    std::vector<Finding> findings = CheckPackage(index);
    EXPECT_TRUE(findings.empty()) << (findings.empty() ? "" : FormatFinding(findings.front()));
}

// A line break inside a name would cut its script line in two, and 600 characters are more than
// the 511 that ReadScriptLines puts in one piece. Such names are reported in refused and leave no
// part of themselves in the script, while the other files still get their lines.
TEST(WriteInstallScript, RefusesNamesThatNoLineCanCarry) {
    MemoryPackage product;
    product.hasScript = false;
    product.files["Qshot6.exe"] = "x";
    product.files["bad\nname.txt"] = "x";
    product.files[std::string(600, 'n')] = "x";
    Package tree = product.Make();
    const WrittenScript script = WriteInstallScript(tree.entries, LeadBytes::SingleByte());
    ASSERT_EQ(script.refused.size(), 2u);
    EXPECT_EQ(script.text.find("bad"), std::string::npos);
    EXPECT_EQ(script.text.find("nnnn"), std::string::npos);
}

// A package as qspack build makes it of a folder of the product's files: setup
// and the agreement beside them, and the script, with the lines for an upgrade
// from the earlier package when one is given.
MemoryPackage Built(const std::map<std::string, std::string>& product,
                    const MemoryPackage* earlier = nullptr) {
    MemoryPackage built;
    built.files = product;
    built.hasScript = false;
    // Listed before setup.exe and agreement.txt are added, so the list holds the product's files
    // alone. Both scripts below are written from it.
    const Package entries = built.Make();
    // Replaces the script rather than adding to it, so the second call leaves nothing of the first
    // script.
    auto take = [&built](const std::string& text) {
        built.script.clear();
        for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            built.script.push_back(text.substr(start, end - start));
    };
    // This plain script is needed even when an earlier package is given: the comparison below
    // works on a complete package with a script, and only its result allows the final script to be
    // written.
    take(WriteInstallScript(entries.entries, LeadBytes::SingleByte()).text);
    built.hasScript = true;
    built.files["setup.exe"] = test::MakePe({kMachineI386, false, ProductVersion{6, 0, 0, 0}});
    built.files["agreement.txt"] = "Licence\r\n";
    if (earlier) {
        const Package was = earlier->Make(), now = built.Make();
        const PackageIndex wasIndex(was, LeadBytes::SingleByte());
        const PackageIndex nowIndex(now, LeadBytes::SingleByte());
        // The last argument turns up as the remark after the bar, as in "File Del: readme.txt |
        // dropped".
        const UpgradeLines lines = LinesForUpgrade(wasIndex, nowIndex, "dropped");
        take(WriteInstallScript(entries.entries, LeadBytes::SingleByte(), &lines).text);
    }
    return built;
}

// The label "old" comes back in the findings as "the earlier installation (old)", which the end of
// the upgrade test looks for.
std::vector<Finding> CheckUpgrade(const MemoryPackage& from, const MemoryPackage& to) {
    const Package was = from.Make(), now = to.Make();
    const PackageIndex wasIndex(was, LeadBytes::SingleByte());
    const PackageIndex nowIndex(now, LeadBytes::SingleByte());
    const EarlierPackage earlier{wasIndex, "old"};
    return CheckPackage(nowIndex, &earlier);
}

// Three versions: 6.31 drops readme.txt and moves plugins\old\a.flt to
// plugins\new, 6.32 drops plugins\new again. Each installation's log replaces
// the last, so 6.32's script must still delete what 6.31 dropped: an upgrade
// from either leaves nothing of it, and the uninstaller then nothing at all.
TEST(Upgrade, LinesOfEachReleaseClearAwayWhatEveryEarlierOneLeft) {
    std::map<std::string, std::string> product = {
        {"Qshot6.exe", test::MakePe({kMachineI386, false, ProductVersion{6, 30, 0, 0}})},
        {"Qshot6Man.chm", "help"},
        {"readme.txt", "read me"},
        {"plugins\\b.flt", "b"},
        {"plugins\\old\\a.flt", "a"}};
    MemoryPackage v1 = Built(product);
    // A deletion written by hand for a file that none of the three packages holds. It can reach
    // the later scripts only by being carried over from this one.
    v1.script.push_back("File Del: QsOld.dll | replaced in 6.30");

    product.erase("readme.txt");
    product.erase("plugins\\old\\a.flt");
    product["plugins\\new\\a.flt"] = "a";
    const MemoryPackage v2 = Built(product, &v1);
    // The tuples in the loop below must all have one type. As v1 is not const, &v1 would give a
    // different pointer type from &v2, so it is taken through this pointer.
    const MemoryPackage* const first = &v1;
    const std::vector<std::string> v2Lines = {
        "# Folders of earlier versions: made again on an upgrade only, emptied, so that the "
        "uninstaller removes them.",
        "Make Dir: plugins\\old",
        "File Copy: Qshot6.exe",
    };
    // The script has to open with these lines: the old folder is made before the first file is
    // copied.
    EXPECT_TRUE(std::equal(v2Lines.begin(), v2Lines.end(), v2.script.begin()));
    const std::vector<std::string> v2Removals = {
        "File Del: QsOld.dll | replaced in 6.30",
        "File Del: readme.txt | dropped",
        "File Del: plugins\\old\\a.flt | dropped",
    };
    // Searches for the three lines as one unbroken run: the deletion carried over from 6.30 first,
    // then those of the files that 6.31 dropped.
    auto removals =
        std::search(v2.script.begin(), v2.script.end(), v2Removals.begin(), v2Removals.end());
    EXPECT_NE(removals, v2.script.end());

    product.erase("plugins\\new\\a.flt");
    const MemoryPackage v3 = Built(product, &v2);
    // The folders of both earlier layouts, a parent after its sub-folders.
    EXPECT_TRUE(std::search(v3.script.begin(), v3.script.end(), v2Lines.begin(),
                            v2Lines.begin() + 1) != v3.script.end());
    // No file of 6.31 lies in plugins\old, so that folder can be known here only from the script
    // of 6.31. That is how a release passes on what older ones left.
    const std::vector<std::string> v3Folders = {"Make Dir: plugins\\new", "Make Dir: plugins\\old",
                                                "File Copy: Qshot6.exe"};
    EXPECT_NE(std::search(v3.script.begin(), v3.script.end(), v3Folders.begin(), v3Folders.end()),
              v3.script.end());

    // The third pair skips a release: 6.32's script was derived from 6.31 alone and must still
    // clear up after 6.30.
    for (const auto& [from, to, what] :
         {std::tuple{first, &v2, "6.30 to 6.31"}, std::tuple{&v2, &v3, "6.31 to 6.32"},
          std::tuple{first, &v3, "6.30 to 6.32"}}) {
        const std::vector<Finding> findings = CheckUpgrade(*from, *to);
        EXPECT_FALSE(HasErrors(findings)) << what << "\n"
                                          << (findings.empty() ? "" : FormatFinding(findings[0]));
        for (const bool windows64 : {true, false}) {
            const Package was = from->Make(), now = to->Make();
            const PackageIndex wasIndex(was, LeadBytes::SingleByte());
            const PackageIndex nowIndex(now, LeadBytes::SingleByte());
            // The earlier installation is worked out for the same kind of Windows as the upgrade,
            // so that both agree on whether x64 lines count.
            const EarlierInstallation installed = InstallationOf(wasIndex, {windows64});
            std::string text;
            for (const std::string& line : to->script) text += line + "\r\n";
            const std::vector<ScriptLine> lines = ReadScriptLines(text);
            const InstallationPlan plan =
                PlanInstallation(nowIndex, lines, {windows64}, &installed);
            EXPECT_TRUE(plan.upgrade);
            // Written ahead in the folder that is there, before the clean-up.
            EXPECT_EQ(plan.logAhead, LogAhead::kFirst) << what;
            EXPECT_TRUE(plan.logAheadReplaces) << what;
            // The message is put together only when the check fails, and keptFiles then has a
            // first element for front() to return.
            EXPECT_TRUE(plan.keptFiles.empty()) << what << ": " << plan.keptFiles.front();
            EXPECT_TRUE(plan.keptFolders.empty()) << what;
            EXPECT_TRUE(plan.leftFiles.empty() && plan.leftFolders.empty()) << what;
            // Qshot6.exe has the same bytes in all three versions and is still listed as replaced:
            // the plan goes by the target, not by a change of content.
            EXPECT_NE(std::find(plan.replaced.begin(), plan.replaced.end(), "Qshot6.exe"),
                      plan.replaced.end())
                << what;
        }
    }

    // Without its lines, 6.32 leaves 6.30's files and folder behind.
    MemoryPackage bare = Built(product);
    // Joins all findings, one to a line, so that the two searches below don't depend on their
    // order or number.
    const std::string all = [&] {
        std::string text;
        for (const Finding& f : CheckUpgrade(v1, bare)) text += FormatFinding(f) + "\n";
        return text;
    }();
    // With no earlier package given to Built, the script has no "File Del" line for readme.txt and
    // no "Make Dir" line for plugins\old, and each omission must be reported as an error.
    EXPECT_NE(all.find("error: \"readme.txt\" of the earlier installation (old) stays after an "
                       "upgrade from it"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("error: the folder \"plugins\\old\" of the earlier installation"),
              std::string::npos)
        << all;
}

}  // namespace
}  // namespace qs
