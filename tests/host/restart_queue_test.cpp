/*
 * Checks how file operations waiting for the next Windows restart are read, written back and
 * cancelled. They come in two forms: wide text holding pairs of zero-terminated names, and a
 * narrow section of "new=old" entries. CancelFor and CancelInSection ask the caller's predicate
 * about plain paths and return what is kept, whether anything changed, and the files that a
 * cancelled rename leaves behind.
 */
#include "base/core/restart_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "base/core/wininit_section.h"

namespace qs {
namespace {

using namespace std::string_literals;

// A pair is a file and its new name, each ended by a zero, and an empty new name means deletion.
// "C:\x" with two zeros is therefore a whole deletion, while one zero leaves the pair without its
// second half and the value is refused. The s suffix matters: it keeps the zeros inside the
// literals.
TEST(QueuedOperations, ReadsThePairsAndWritesThemBackAsTheyWere) {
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
        {"a file without its new name", L"\\??\\C:\\x\0"s, std::nullopt},
        {"a file cut short", L"\\??\\C:\\x"s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto operations = ReadQueuedOperations(c.value);
        EXPECT_EQ(operations, c.operations);
        // The operations are compared and not the text, because a value that came without its
        // final zero is written back with one.
        if (operations && !operations->empty()) {
            EXPECT_EQ(ReadQueuedOperations(QueuedOperationsValue(*operations)), operations);
        }
    }
    // The first zero ends the name, the second is the empty new name, and the third ends the list.
    EXPECT_EQ(QueuedOperationsValue({{L"\\??\\C:\\x", L""}}), L"\\??\\C:\\x\0\0\0"s);
}

TEST(QueuedOperations, APathIsTheNameWithoutItsPrefixes) {
    EXPECT_EQ(QueuedPath(L"\\??\\C:\\Q\\a.dll"), L"C:\\Q\\a.dll");
    EXPECT_EQ(QueuedPath(L"!\\??\\C:\\Q\\a.dll"), L"C:\\Q\\a.dll");
    EXPECT_EQ(QueuedPath(L"C:\\Q\\a.dll"), L"C:\\Q\\a.dll");
    EXPECT_EQ(QueuedPath(L""), L"");
}

// What waits for a file placed now goes: the ".new" that was to take its
// name, its deletion that went before, and an ".old" that was to come back.
// What waits for other files stays, in its order.
TEST(CancelFor, TakesOffWhatWouldReplaceOrDeleteTheFile) {
    const std::vector<QueuedOperation> queue = {
        {L"\\??\\C:\\Q\\readme.txt", L""},
        {L"\\??\\C:\\Q\\readme.txt.new", L"\\??\\C:\\Q\\readme.txt"},
        {L"\\??\\C:\\Q\\lib.dll.old", L""},
        {L"\\??\\C:\\Q\\x.dll.old", L"!\\??\\C:\\Q\\x.dll"},
        {L"\\??\\C:\\Other\\readme.txt.new", L"\\??\\C:\\Other\\readme.txt"},
    };
    const auto readme =
        CancelFor(queue, [](std::wstring_view path) { return path == L"C:\\Q\\readme.txt"; });
    EXPECT_TRUE(readme.changed);
    // The first two entries name the file, as the one to delete and as the new name. The
    // readme.txt under Other stays, since whole paths are compared.
    EXPECT_EQ(readme.kept, std::vector<QueuedOperation>(queue.begin() + 2, queue.end()));
    // With its rename cancelled, nothing will move the ".new" file any more, so it is reported.
    // The cancelled deletion reports nothing, as its file is the one being placed.
    EXPECT_EQ(readme.leftovers, std::vector<std::wstring>{L"C:\\Q\\readme.txt.new"});

    // The new name of this entry carries "!", so it matches only once the prefixes are off.
    const auto library =
        CancelFor(queue, [](std::wstring_view path) { return path == L"C:\\Q\\x.dll"; });
    EXPECT_EQ(library.leftovers, std::vector<std::wstring>{L"C:\\Q\\x.dll.old"});
    EXPECT_EQ(library.kept.size(), queue.size() - 1);

    const auto none = CancelFor(queue, [](std::wstring_view) { return false; });
    EXPECT_FALSE(none.changed);
    EXPECT_EQ(none.kept, queue);
    EXPECT_TRUE(none.leftovers.empty());
}

TEST(CancelInSection, TakesOffTheSameAndKeepsEveryOtherEntry) {
    // Here the new name comes first, and NUL in its place means deletion. An entry without "=" is
    // no operation and has to survive the edit.
    const std::string section =
        "NUL=C:\\Q\\readme.txt\0C:\\Q\\readme.txt=C:\\Q\\readme.txt.new\0"
        "not an operation\0NUL=C:\\Q\\lib.dll.old\0"s;
    const auto readme =
        CancelInSection(section, [](std::string_view path) { return path == "C:\\Q\\readme.txt"; });
    ASSERT_TRUE(readme);
    EXPECT_TRUE(readme->changed);
    EXPECT_EQ(readme->kept, "not an operation\0NUL=C:\\Q\\lib.dll.old\0\0"s);
    EXPECT_EQ(readme->leftovers, std::vector<std::string>{"C:\\Q\\readme.txt.new"});

    const auto none = CancelInSection(section, [](std::string_view) { return false; });
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->changed);
    // The kept text gets its closing zero even when nothing was cancelled, so it differs from the
    // input; the changed flag tells whether there is anything to write.
    EXPECT_EQ(none->kept, section + '\0');

    // A read that may have been cut short is not written back.
    EXPECT_EQ(CancelInSection(std::string(kRenameSectionSize - 2, 'a'),
                              [](std::string_view) { return true; }),
              std::nullopt);
}

}  // namespace
}  // namespace qs
