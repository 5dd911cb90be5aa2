#include "app/core/paths.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(DriveAndDirectory, KeepsTheTrailingSeparator) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Quillshot 6\\QshUnInst.exe", "C:\\Program Files\\Quillshot 6\\"},
        {"C:/Tools/QshUnInst.exe", "C:/Tools/"},
        {"C:\\QshUnInst.exe", "C:\\"},
        {"C:QshUnInst.exe", "C:"},
        {"QshUnInst.exe", ""},
        {"\\\\server\\share\\Q\\QshUnInst.exe", "\\\\server\\share\\Q\\"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveAndDirectory(c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace qs
