/*
 * Checks how a folder's deletions are taken out of the list of renames that Windows carries out at
 * a restart.
 */
#include "base/core/pending_renames.h"

#include <gtest/gtest.h>

#include <string>

namespace qs {
namespace {

using namespace std::string_literals;

// The list holds pairs of source and target, each ended by a null character, and an empty target
// means a deletion. One more null ends the list.
TEST(WithoutDeletionsOf, TakesBackTheFoldersDeletionsAndKeepsEverythingElse) {
    const std::u16string folder = u"C:\\Users\\ann\\Temp\\sfx12.tmp";
    struct Case {
        const char* what;
        std::u16string list;
        std::optional<std::u16string> rest;
    };
    const Case cases[] = {
        {"the folder alone", u"\\??\\C:\\Users\\ann\\Temp\\sfx12.tmp\0\0\0"s, u""},
        {"among others, with what lies in it and another case",
         u"\\??\\C:\\a.dll\0\0"
         u"\\??\\c:\\users\\ANN\\temp\\sfx12.tmp\\setup.exe\0\0"
         u"\\??\\C:\\b.new\0\\??\\C:\\b.dll\0"
         u"\\??\\C:\\Users\\ann\\Temp\\sfx12.tmp\0\0\0"s,
         u"\\??\\C:\\a.dll\0\0\\??\\C:\\b.new\0\\??\\C:\\b.dll\0\0"s},
        // A rename of the folder, a folder of a longer name: not deletions of it.
        {"none of its",
         u"\\??\\C:\\Users\\ann\\Temp\\sfx12.tmp\0\\??\\C:\\x\0"
         u"\\??\\C:\\Users\\ann\\Temp\\sfx12.tmp2\0\0\0"s,
         std::nullopt},
        {"an empty list", u"", std::nullopt},
        {"a list cut short", u"\\??\\C:\\Users\\ann\\Temp\\sfx12.tmp"s, u""},
    };
    // No value means that nothing was taken out, so the list can stay; empty text means that
    // nothing is left of it.
    for (const Case& c : cases) EXPECT_EQ(WithoutDeletionsOf(c.list, folder), c.rest) << c.what;
}

}  // namespace
}  // namespace qs
