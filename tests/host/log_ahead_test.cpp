#include "install/core/log_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_pages.h"

namespace qs {
namespace {

// An upgrade from 6.30's log to 6.31's script, as qspack builds them: the
// product and its help moved into docs\help, a plugin added, notes dropped.
const char* const kScript[] = {
    "# Folders of earlier versions: made again on an upgrade only.",
    "Make Dir: help",
    "File Copy: Qshot6.exe",
    "File Copy: setup.exe > QshUnInst.exe",
    "Make Dir: docs",
    "Make Dir: docs\\help",
    "File Copy: docs\\help\\index.htm",
    "Make Dir: docs",
    "Make Dir: plugins",
    "File Copy: plugins\\sharpen.flt",
    "File Del: notes.txt | dropped in 6.31.0.0",
    "File Overwrite: Qshot6.ini",
};

LogAhead AfterScript(const LeadBytes& leadBytes = test::SingleByte()) {
    LogAhead log(leadBytes);
    for (const char* line : kScript) log.TakeScriptLine(line);
    return log;
}

TEST(LogAhead, CarriesWhatTheEarlierLogNamesAndTheScriptDoesNot) {
    struct Case {
        const char* earlierLine;
        bool carried;
    };
    const Case cases[] = {
        // The script holds these as they stand.
        {"File Copy: Qshot6.exe", false},
        {"File Copy: setup.exe > QshUnInst.exe", false},
        {"Make Dir: help", false},
        {"File Overwrite: Qshot6.ini", false},
        // What only the earlier installation has: every kind the removal acts on.
        {"File Copy: notes.txt", true},
        {"File Copy: help\\*.htm", true},
        {"File Copy x64: x64\\QsThumb64.dll > QsThumb64.dll", true},
        {"File Copy ind: msvcr71.dll", true},
        {"File Overwrite: Qshot6.reg", true},
        {"File Del: QsOld.dll | replaced in 6.30", true},
        {"Made Dir: C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quillshot 6", true},
        {"Shell Link: C:\\users\\Public\\Desktop\\Quillshot 6.lnk", true},
        // Written otherwise, a line may name something else: it goes in too.
        {"File Del: notes.txt", true},
        {"File Copy: qshot6.exe", true},
        // Nothing the removal acts on.
        {"", false},
        {"# Settings that setup carries over", false},
        {"file copy: notes.txt", false},
        {"Folders of earlier versions: made again on an upgrade only.", false},
    };
    for (const Case& c : cases) {
        LogAhead log = AfterScript();
        EXPECT_EQ(log.TakeEarlierLine(c.earlierLine), c.carried) << c.earlierLine;
    }
}

TEST(LogAhead, NamesEveryFolderOnceMoreSubFoldersFirstWhenTheEarlierLogAddsOne) {
    struct Case {
        const char* what;
        std::vector<const char*> earlierLines;
        std::vector<std::string> onceMore;
    };
    const Case cases[] = {
        {"no folder of its own", {"Make Dir: help", "File Copy: notes.txt"}, {}},
        {"a folder inside one of the script's, and one beside them",
         {"Make Dir: plugins\\old", "File Copy: plugins\\old\\a.flt", "Make Dir: tools"},
         {"Make Dir: docs\\help", "Make Dir: plugins\\old", "Make Dir: help", "Make Dir: docs",
          "Make Dir: plugins", "Make Dir: tools"}},
        {"a folder that holds one of the script's",
         {"Make Dir: docs\\help\\old", "Make Dir: docs\\help"},
         {"Make Dir: docs\\help\\old", "Make Dir: docs\\help", "Make Dir: help", "Make Dir: docs",
          "Make Dir: plugins"}},
    };
    for (const Case& c : cases) {
        LogAhead log = AfterScript();
        for (const char* line : c.earlierLines) (void)log.TakeEarlierLine(line);
        EXPECT_EQ(log.FolderLinesOnceMore(), c.onceMore) << c.what;
    }
}

TEST(LogAhead, CountsADoubleByteFolderAsOneLevel) {
    // "機能" in code page 932 ends in the byte of "\": one level, not two.
    LogAhead log = AfterScript(test::CodePage932());
    (void)log.TakeEarlierLine("Make Dir: \x8B\x40\x94\x5C");
    (void)log.TakeEarlierLine("Make Dir: a\\b");
    EXPECT_EQ(log.FolderLinesOnceMore(),
              (std::vector<std::string>{"Make Dir: docs\\help", "Make Dir: a\\b", "Make Dir: help",
                                        "Make Dir: docs", "Make Dir: plugins",
                                        "Make Dir: \x8B\x40\x94\x5C"}));
}

}  // namespace
}  // namespace qs
