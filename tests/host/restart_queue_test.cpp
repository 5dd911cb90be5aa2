#include "base/core/restart_queue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/core/wininit_section.h"

namespace qs {
namespace {

using namespace std::string_literals;

TEST(QueuedOperations, ReadsEveryPairOfTheValue) {
    struct Case {
        const char* name;
        std::wstring value;
        std::optional<std::vector<QueuedOperation>> operations;
    };
    const Case cases[] = {
        {"empty", L""s, std::vector<QueuedOperation>{}},
        {"only the end", L"\0"s, std::vector<QueuedOperation>{}},
        {"a deletion and a rename",
         L"\\??\\C:\\Q\\a.dll\0\0\\??\\C:\\Q\\a.dll.new\0\\??\\C:\\Q\\a.dll\0\0"s,
         std::vector<QueuedOperation>{{L"\\??\\C:\\Q\\a.dll", L""},
                                      {L"\\??\\C:\\Q\\a.dll.new", L"\\??\\C:\\Q\\a.dll"}}},
        {"without the final zero", L"\\??\\C:\\x\0\0"s,
         std::vector<QueuedOperation>{{L"\\??\\C:\\x", L""}}},
        {"a new name without its zero", L"\\??\\C:\\x\0\\??\\C:\\y"s,
         std::vector<QueuedOperation>{{L"\\??\\C:\\x", L"\\??\\C:\\y"}}},
        // An empty string is no end of the list: the system reads on.
        {"an empty pair between two operations", L"C:\\a\0\0\0\0C:\\b.new\0C:\\b\0\0"s,
         std::vector<QueuedOperation>{{L"C:\\a", L""}, {L"", L""}, {L"C:\\b.new", L"C:\\b"}}},
        {"an empty file with a new name", L"\0C:\\x\0C:\\y\0\0\0"s,
         std::vector<QueuedOperation>{{L"", L"C:\\x"}, {L"C:\\y", L""}}},
        {"a file without its new name", L"\\??\\C:\\x\0"s, std::nullopt},
        {"a file cut short", L"\\??\\C:\\x"s, std::nullopt},
        {"a file without its new name after an empty pair", L"C:\\a\0\0\0\0C:\\b\0"s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadQueuedOperations(c.value), c.operations);
    }
}

TEST(QueuedOperations, APathIsTheNameWithoutItsPrefixes) {
    EXPECT_EQ(QueuedPath(L"\\??\\C:\\Q\\a.dll"), L"C:\\Q\\a.dll");
    EXPECT_EQ(QueuedPath(L"!\\??\\C:\\Q\\a.dll"), L"C:\\Q\\a.dll");
    EXPECT_EQ(QueuedPath(L"C:\\Q\\a.dll"), L"C:\\Q\\a.dll");
    EXPECT_EQ(QueuedPath(L""), L"");
}

// What a file placed now, or removed now, takes off the queue: for a file
// placed, the ".new" that was to take its name, the deletion that went before
// it, and an ".old" that was to come back; for a file removed, the same but
// the deletion. Everything else stays, in its order and byte for byte.
TEST(CancelInQueue, TakesOffOnlyWhatWaitsForTheNamesAndKeepsEveryOtherByte) {
    const std::wstring readme = L"\\??\\C:\\Q\\readme.txt\0\0"s;
    const std::wstring readmeNew = L"\\??\\C:\\Q\\readme.txt.new\0\\??\\C:\\Q\\readme.txt\0"s;
    const std::wstring oldLibrary = L"\\??\\C:\\Q\\lib.dll.old\0\0"s;
    const std::wstring putBack = L"\\??\\C:\\Q\\x.dll.old\0!\\??\\C:\\Q\\x.dll\0"s;
    const std::wstring other = L"\\??\\C:\\Q\\Other\\o.dll.new\0\\??\\C:\\Q\\Other\\o.dll\0"s;
    const std::wstring emptyPair = L"\0\0"s;
    const std::wstring end = L"\0"s;
    const auto names = [](std::set<std::wstring> targets) {
        return [targets](std::wstring_view path) { return targets.count(std::wstring(path)) != 0; };
    };
    struct Case {
        const char* name;
        std::wstring value;
        std::set<std::wstring> targets;
        CancelledWork what;
        std::optional<std::wstring> kept;  // the value to write back
        std::vector<std::wstring> leftovers;
    };
    const Case cases[] = {
        {"a file placed",
         readme + readmeNew + oldLibrary + putBack + other + end,
         {L"C:\\Q\\readme.txt"},
         CancelledWork::kReplacementAndDeletion,
         oldLibrary + putBack + other + end,
         {L"C:\\Q\\readme.txt.new"}},
        {"a file removed: its deletion stays",
         readme + readmeNew + oldLibrary + other + end,
         {L"C:\\Q\\readme.txt"},
         CancelledWork::kReplacement,
         readme + oldLibrary + other + end,
         {L"C:\\Q\\readme.txt.new"}},
        {"a library's way back",
         readme + putBack + other + end,
         {L"C:\\Q\\x.dll"},
         CancelledWork::kReplacement,
         readme + other + end,
         {L"C:\\Q\\x.dll.old"}},
        {"a deletion alone, for a file removed",
         oldLibrary + other + end,
         {L"C:\\Q\\lib.dll.old"},
         CancelledWork::kReplacement,
         oldLibrary + other + end,
         {}},
        {"after an empty pair",
         other + readme + emptyPair + readmeNew + other + end,
         {L"C:\\Q\\readme.txt"},
         CancelledWork::kReplacement,
         other + readme + emptyPair + other + end,
         {L"C:\\Q\\readme.txt.new"}},
        {"nothing of it left",
         readme + readmeNew + end,
         {L"C:\\Q\\readme.txt"},
         CancelledWork::kReplacementAndDeletion,
         L""s,
         {L"C:\\Q\\readme.txt.new"}},
        // The next delayed move appends in front of the final zero: without
        // one, its names would pair with the last one here.
        {"a value without its final zero gets it",
         other + readmeNew,
         {L"C:\\Q\\readme.txt"},
         CancelledWork::kReplacement,
         other + end,
         {L"C:\\Q\\readme.txt.new"}},
        {"a last new name without its zero gets it",
         readmeNew + L"C:\\a\0C:\\b"s,
         {L"C:\\Q\\readme.txt"},
         CancelledWork::kReplacement,
         L"C:\\a\0C:\\b\0\0"s,
         {L"C:\\Q\\readme.txt.new"}},
        {"no list",
         other + L"C:\\a\0"s,
         {L"C:\\Q\\Other\\o.dll"},
         CancelledWork::kReplacement,
         std::nullopt,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cancelled = CancelInQueue(c.value, names(c.targets), c.what);
        ASSERT_EQ(cancelled.has_value(), c.kept.has_value());
        if (!cancelled) continue;
        EXPECT_EQ(cancelled->kept, *c.kept);
        EXPECT_EQ(cancelled->leftovers, c.leftovers);
        EXPECT_EQ(cancelled->changed, *c.kept != c.value);
    }

    // Nothing for the names: nothing changes, and the value is as it was.
    const std::wstring value = readme + emptyPair + readmeNew + other + end;
    const auto none = CancelInQueue(value, names({}), CancelledWork::kReplacementAndDeletion);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->changed);
    EXPECT_EQ(none->kept, value);
    EXPECT_TRUE(none->leftovers.empty());
}

// WININIT.INI as another program wrote it: a comment, a line without "=",
// blanks around an entry, a byte of code page 1252, lines ended by LF alone,
// another section that holds the same names, and a last line without its end.
TEST(CancelInWininit, TakesOutTheLinesOfTheEntriesAndKeepsEveryOtherByte) {
    const std::string head =
        "[boot]\r\nshell=explorer.exe\r\n\r\n[Rename]\r\n"
        "; Thornbury: its driver at the next start\r\n"
        "C:\\T\\caf\xE9.drv=C:\\T\\caf\xE9.drv.new\r\n"
        "a line without an equals sign\n"s;
    const std::string deletion = "nul = C:\\Q\\readme.txt\r\n";
    const std::string rename = "  C:\\Q\\readme.txt =  C:\\Q\\readme.txt.new  \n";
    const std::string tail =
        "NUL=C:\\T\\old.log\r\n\r\n[other]\r\nC:\\Q\\readme.txt=C:\\Q\\x\r\n"
        "[rename]\r\nC:\\Q\\readme.txt=C:\\Q\\y\r\nlast line without its end";
    const auto readme = [](std::string_view path) { return path == "C:\\Q\\readme.txt"; };
    struct Case {
        const char* name;
        std::string file;
        CancelledWork what;
        std::string kept;
        std::vector<std::string> leftovers;
    };
    const Case cases[] = {
        {"a file placed",
         head + deletion + rename + tail,
         CancelledWork::kReplacementAndDeletion,
         head + tail,
         {"C:\\Q\\readme.txt.new"}},
        {"a file removed",
         head + deletion + rename + tail,
         CancelledWork::kReplacement,
         head + deletion + tail,
         {"C:\\Q\\readme.txt.new"}},
        {"the last line, without its end",
         head + deletion + "C:\\Q\\readme.txt=C:\\Q\\r.new",
         CancelledWork::kReplacement,
         head + deletion,
         {"C:\\Q\\r.new"}},
        {"nothing of it", head + tail, CancelledWork::kReplacementAndDeletion, head + tail, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cancelled = CancelInWininit(c.file, readme, c.what);
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(cancelled->kept, c.kept);
        EXPECT_EQ(cancelled->leftovers, c.leftovers);
        EXPECT_EQ(cancelled->changed, c.kept != c.file);
    }
}

TEST(CancelInWininit, LeavesAFileItCannotEditAsItWas) {
    const auto all = [](std::string_view) { return true; };
    // A section that the profile functions' buffer could not hold whole.
    std::string full = "[rename]\r\n";
    while (full.size() < 2 * kRenameSectionSize) full += "NUL=C:\\" + std::string(90, 'a') + "\r\n";
    EXPECT_EQ(CancelInWininit(full, all, CancelledWork::kReplacementAndDeletion), std::nullopt);
    // A file in UTF-16.
    EXPECT_EQ(CancelInWininit("\xFF\xFE[\0r\0"s, all, CancelledWork::kReplacementAndDeletion),
              std::nullopt);
}

}  // namespace
}  // namespace qs
