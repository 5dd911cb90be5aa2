// The program's string table, read from the built program as Windows reads it.
#include <gtest/gtest.h>

#include "base/core/maker_site.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

// Compares the texts in the resources of the built setup.exe with copies written out here, so a
// change of wording has to be made in both places. The first test opens the program as data,
// checks the texts by id and then checks that ids in the gaps are free. The second needs no
// program: it checks the form of QS_MAKER_SITE, which is also joined into text 18 at compile time.
TEST(StringTable, HoldsEveryTextByteForByte) {
    struct Case {
        UINT id;
        const char* text;
    };
    const Case cases[] = {
        {1,
         "1 instance of Quillshot is currently opened. If you click \"Yes\" button, SETUP will "
         "try to close it without saving any editing work you may have done. \n\nContinue "
         "installation?"},
        {2, "Quillshot Setup"},
        {3,
         "Setup of Quillshot aborted. Please close other instances of Quillshot manually, "
         "saving any editing work you have done in them, then restart this setup program."},
        {4,
         "%d instances of Quillshot are currently opened. ff you click \"Yes\" button, SETUP "
         "will try to close them without saving any editing work you may have done. "
         "\n\nContinue installation?"},
        {6, "This will completely uninstall Quillshot 6.\nDo you want to continue?"},
        {7, "Please accept the License Agreement"},
        {8, "&Finish >"},
        {9, "Quillshot 6 has been successfully installed."},
        {10, "Press the Finish button to exit this installation."},
        {11, "Do you really want to cancel Quillshot setup?"},
        {12, "Select the folder where where Quillshot should be installed."},
        {13,
         "You have entered and invalid folder name. Please correct.\nIf you want to create a "
         "new folder, select its parent folder in the list and click \"Make New Foilder\" "
         "button."},
        {14,
         "Quillshot ver. 6 can not be installed into the same folder where the old version 4 "
         "or 5 is installed. Please select a different folder."},
        {15, "Quillshot 6"},
        {16,
         "Quillshot v. %d.%02d.%02d.%02d is already installed on this machine. You are trying "
         "to install an older version %d.%02d.%02d.%02d .\n\nDo you still want to continue?"},
        {17,
         "Quillshot ver. %d.%02d.%02d.%02d is already installed on this machine.\n\nWould you "
         "like to run this setup again to select different options or repair the files?"},
        {18,
         "This setup files are damaged, installation aborted.\n\nPlease download the product "
         "again from " QS_MAKER_SITE " and re-try the setup."},
        {19,
         "This folder already contains a previous copy of Quillshot 6. To upgrade or "
         "re-install that copy, please do not change the destination folder."},
        {20, "Quillshot 6 has been completely uninstalled from this computer."},
        {21, "Yes"},
        {22, "No"},
        {23, "Error: Please enter a valid group name, minimum 3 letters"},
        {24, "Error: Can not install shortcuts into this group, please select a different name."},
        {30, "SetPath failed!"},
        {31, "SetDescription failed!"},
        {101, "Quillshot 6 Help"},
        {102, "Read about Quillshot 6"},
        {104, "Uninstall Quillshot 6"},
        {57344, "Quillshot Setup"},
    };
    // Mapped as data, the program runs none of its code and its imports are not resolved; the
    // handle serves only to read resources.
    HMODULE program = LoadLibraryExA(BuildPath("setup.exe").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr);
    for (const Case& c : cases) {
        // Longer than every text above. LoadStringA cuts what does not fit, so a text of 1024
        // bytes or more would need a larger buffer.
        char text[1024] = {};
        // The length leaves out the ending zero. It is 0 for a missing id, which then compares as
        // an empty text and fails with its number.
        int length = LoadStringA(program, c.id, text, sizeof text);
        EXPECT_EQ(std::string(text, length), c.text) << "string " << c.id;
    }
    // String resources are stored in blocks of 16 ids, and these ids fall in blocks that the table
    // uses: 5 lies among 0 to 15, 25 among 16 to 31, 103 among 96 to 111. A free place there loads
    // as length 0.
    for (UINT unused : {0u, 5u, 25u, 100u, 103u}) {
        char text[16] = {};
        EXPECT_EQ(LoadStringA(program, unused, text, sizeof text), 0) << "string " << unused;
    }
    FreeLibrary(program);
}

TEST(StringTable, MakerSiteIsAnAddressWithoutTrailingSlash) {
    std::string site = QS_MAKER_SITE;
    // A backward search from position 0 can match only at the start, so this tests the prefix.
    EXPECT_TRUE(site.rfind("https://", 0) == 0 || site.rfind("http://", 0) == 0) << site;
    EXPECT_NE(site.back(), '/');
}

}  // namespace
}  // namespace qs::test
