/*
 * Checks the message for an incomplete installation: paths noted in a FailureRecord go in, and the
 * first one is named while the rest are counted.
 */
#include "wizard/core/install_report.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(IncompleteInstallationMessage, NamesTheFirstFailureAndCountsTheOthers) {
    // The texts are joined in this order. With three failures " %d more." becomes " 2 more."; with
    // one it is left out.
    const IncompleteInstallationTexts texts = {"Not placed: %s (%s)", " %d more.", " Retry."};
    struct Case {
        std::vector<std::string> paths;
        const char* expected;
    };
    const Case cases[] = {
        {{"C:\\Q\\QshUnInst.exe"}, "Not placed: C:\\Q\\QshUnInst.exe (Disk full.) Retry."},
        {{"C:\\Q\\a.dll", "C:\\Q\\b.dll", "C:\\Q\\c.dll"},
         "Not placed: C:\\Q\\a.dll (Disk full.) 2 more. Retry."},
        // A folder may be named with what reads as a format: it stays text.
        {{"C:\\%s %d %n\\a.dll"}, "Not placed: C:\\%s %d %n\\a.dll (Disk full.) Retry."},
    };
    for (const Case& c : cases) {
        FailureRecord failures;
        for (const std::string& path : c.paths) failures.Note(path, 112);
        EXPECT_EQ(IncompleteInstallationMessage(texts, failures, "Disk full."), c.expected);
    }
}

}  // namespace
}  // namespace qs
