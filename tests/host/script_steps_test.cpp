/*
 * Checks how one script line becomes a step for setup: an action, a source and perhaps a target.
 * PlanScriptLine looks at the text alone, so a pattern such as "*.dll" comes back unexpanded.
 * Lines that are not for setup give Skip, and lines whose names leave their folder give Outside.
 * ExpectStep compares all three parts for every test here.
 */
#include "install/core/script_steps.h"

#include <gtest/gtest.h>

#include "code_pages.h"

#include <string>

namespace qs {
namespace {

// The defaults let a row give an action alone, which then also demands an empty source and no
// target.
struct Expected {
    ScriptAction action;
    const char* source = "";
    std::optional<std::string> target;
};

void ExpectStep(std::string_view line, bool wow64, const Expected& e) {
    ScriptStep step = PlanScriptLine(line, wow64, test::SingleByte());
    EXPECT_EQ(step.action, e.action) << line;
    EXPECT_EQ(step.source, e.source) << line;
    // An absent target must stay distinct from an empty one, so the optional is converted as a
    // whole before the comparison.
    std::optional<std::string> target;
    if (step.target) target = std::string(*step.target);
    EXPECT_EQ(target, e.target) << line;
}

// The kind of line is matched exactly: from the first character, in the given case, and with a
// name behind it. One space after the colon belongs to the prefix, so a second one stays in the
// source, as in " a.dll". Blanks around ">" are dropped: "a.dll \t> b.dll" gives "a.dll" and
// "b.dll".
TEST(PlanScriptLine, ActsOnCopiesAndFoldersAndSkipsEveryOtherLine) {
    struct Case {
        const char* line;
        Expected step;
    };
    const Case cases[] = {
        {"File Copy: Qshot6.exe", {ScriptAction::Copy, "Qshot6.exe"}},
        {"File Copy: *.dll", {ScriptAction::Copy, "*.dll"}},
        {"File Copy: sub\\*.dll", {ScriptAction::Copy, "sub\\*.dll"}},
        {"File Copy: a.dll \t> b.dll", {ScriptAction::Copy, "a.dll", "b.dll"}},
        {"File Copy: a.dll>sub\\b.dll", {ScriptAction::Copy, "a.dll", "sub\\b.dll"}},
        {"File Copy:  a.dll", {ScriptAction::Copy, " a.dll"}},
        // Annotations are cut by the removal passes only.
        {"File Copy: a.dll | note", {ScriptAction::Copy, "a.dll | note"}},
        {"File Copy ind: gdiplus.dll", {ScriptAction::ProbeCopy, "gdiplus.dll"}},
        {"File Copy ind: gdiplus.dll > lib\\gdiplus.dll",
         {ScriptAction::ProbeCopy, "gdiplus.dll", "lib\\gdiplus.dll"}},
        {"Make Dir: Help", {ScriptAction::MakeDir, "Help"}},
        {"Make Dir: Help\\En", {ScriptAction::MakeDir, "Help\\En"}},
        {"File Copy:", {ScriptAction::Skip}},
        {"file copy: a.dll", {ScriptAction::Skip}},
        {" File Copy: a.dll", {ScriptAction::Skip}},
        {"File Overwrite: a.dll", {ScriptAction::Skip}},
        {"File Del: old.dll", {ScriptAction::Skip}},
        {"Made Dir: C:\\Start Menu\\Quillshot 6", {ScriptAction::Skip}},
        {"Shell Link: C:\\Start Menu\\Quillshot 6\\Quillshot 6.lnk", {ScriptAction::Skip}},
        {"", {ScriptAction::Skip}},
    };
    // Both kinds of Windows must give the same step, since none of these rows is an x64 line.
    for (const Case& c : cases) {
        ExpectStep(c.line, true, c.step);
        ExpectStep(c.line, false, c.step);
    }
}

// On 64-bit Windows the x64 prefix leaves an ordinary Copy, with source and target split as usual.
// Elsewhere the line is skipped and its source stays empty.
TEST(PlanScriptLine, CopiesX64LinesOnlyOn64BitWindows) {
    ExpectStep("File Copy x64: x64\\Qshot6x.dll", true, {ScriptAction::Copy, "x64\\Qshot6x.dll"});
    ExpectStep("File Copy x64: a.dll > b.dll", true, {ScriptAction::Copy, "a.dll", "b.dll"});
    ExpectStep("File Copy x64: x64\\Qshot6x.dll", false, {ScriptAction::Skip});
}

// One bad name is enough, on either side of ">": "..\secret.txt > secret.txt" is refused though
// its target is harmless. The step still carries both names as written, so a caller can report
// them.
TEST(PlanScriptLine, RefusesLinesWithNamesThatReachOutsideTheirFolder) {
    struct Case {
        const char* line;
        Expected step;
    };
    const Case cases[] = {
        {"File Copy: ..\\..\\Windows\\win.ini",
         {ScriptAction::Outside, "..\\..\\Windows\\win.ini"}},
        {"File Copy: C:\\Windows\\*.dll", {ScriptAction::Outside, "C:\\Windows\\*.dll"}},
        {"File Copy: a.dll > ..\\a.dll", {ScriptAction::Outside, "a.dll", "..\\a.dll"}},
        {"File Copy: a.dll > C:\\Windows\\system32\\a.dll",
         {ScriptAction::Outside, "a.dll", "C:\\Windows\\system32\\a.dll"}},
        {"File Copy: a.dll > \\\\server\\share\\a.dll",
         {ScriptAction::Outside, "a.dll", "\\\\server\\share\\a.dll"}},
        {"File Copy: ..\\secret.txt > secret.txt",
         {ScriptAction::Outside, "..\\secret.txt", "secret.txt"}},
        {"File Copy ind: ..\\x.dll", {ScriptAction::Outside, "..\\x.dll"}},
        {"File Copy x64: sub\\..\\..\\a.dll", {ScriptAction::Outside, "sub\\..\\..\\a.dll"}},
        {"Make Dir: ..\\Elsewhere", {ScriptAction::Outside, "..\\Elsewhere"}},
        {"Make Dir: C:\\Elsewhere", {ScriptAction::Outside, "C:\\Elsewhere"}},
    };
    // The x64 row needs true here, because on 32-bit Windows such lines are skipped.
    for (const Case& c : cases) ExpectStep(c.line, true, c.step);
    // The same names kept inside their folders are acted on.
    ExpectStep("File Copy: sub\\..\\a.dll > sub\\..\\b.dll", true,
               {ScriptAction::Copy, "sub\\..\\a.dll", "sub\\..\\b.dll"});
    // "Help\..\Docs" goes down, back and down again without leaving the folder, and is passed on
    // without being shortened.
    ExpectStep("Make Dir: Help\\..\\Docs", true, {ScriptAction::MakeDir, "Help\\..\\Docs"});
}

}  // namespace
}  // namespace qs
