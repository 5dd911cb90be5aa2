#include "uninstall/core/removal_report.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// The names whose replacements the removal takes off the restart's queue:
// files of the logs as the removal met them, never a pattern, a shortcut or
// a name behind a link.
TEST(NamesInstalledFile, IsAFileOfTheLogsAsTheRemovalMetIt) {
    struct Case {
        RemovalItem item;
        RemovalResult result;
        const char* path;
        bool names;
    };
    const Case cases[] = {
        {RemovalItem::kFile, RemovalResult::kRemoved, "C:\\Q\\help\\index.htm", true},
        {RemovalItem::kFile, RemovalResult::kAtRestart, "C:\\Q\\QsThumb64.dll", true},
        {RemovalItem::kFile, RemovalResult::kLeft, "C:\\Q\\readme.txt", true},
        {RemovalItem::kFile, RemovalResult::kNotThere, "C:\\Q\\QsOld.dll", true},
        {RemovalItem::kFile, RemovalResult::kNotThere, "C:\\Q\\help\\*.htm", false},
        {RemovalItem::kFile, RemovalResult::kNotThere, "C:\\Q\\help\\a?.htm", false},
        {RemovalItem::kFile, RemovalResult::kKept, "C:\\Q\\link\\index.htm", false},
        {RemovalItem::kShortcut, RemovalResult::kRemoved, "C:\\Users\\Public\\Desktop\\Q.lnk",
         false},
        {RemovalItem::kFolder, RemovalResult::kRemoved, "C:\\Q\\help", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NamesInstalledFile({c.item, c.result, c.path, 0}), c.names);
    }
}

}  // namespace
}  // namespace qs
