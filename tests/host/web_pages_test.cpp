/*
 * Checks how the page opened after an installation is chosen: a query is read out of an address
 * file, percent-encoded, and appended to a page on the maker's site. The tests follow that path
 * step by step, from HomePageQuery through EncodeQuery to PageAfterInstall. File contents come
 * from strings in memory, and nothing is opened or downloaded.
 */
#include "setup/core/web_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/core/maker_site.h"

namespace qs {
namespace {

// The file's bytes, handed out a few at a time as a file read would.
std::string QueryOf(const std::string& file, size_t chunk = 7) {
    // Captured by reference, so it carries over between calls; once it reaches the file's size,
    // further calls copy nothing and return 0 for the end.
    size_t position = 0;
    return HomePageQuery([&](char* buffer, size_t capacity) {
        size_t count = std::min({chunk, capacity, file.size() - position});
        std::memcpy(buffer, file.data() + position, count);
        position += count;
        return count;
    });
}

TEST(HomePageQuery, TakesTheQueryOfTheFirstAddressLine) {
    struct Case {
        const char* what;
        std::string file;
        std::string query;
    };
    const std::string url = "URL=http://www.brackenfold.com/q6";
    const Case cases[] = {
        {"an Internet shortcut",
         "[InternetShortcut]\r\n" + url + "?src=cd&id=42\r\nIconIndex=0\r\n", "?src=cd&id=42"},
        {"from the first ?", url + "?a=1?b=2\n", "?a=1?b=2"},
        {"a bare ?", url + "?\n", "?"},
        {"no ?", url + "\r\n", ""},
        {"the first address line counts, even without ?", url + "\n" + url + "?late=1\n", ""},
        {"no line end at the end of the file", url + "?x=1", "?x=1"},
        {"LF alone ends a line", "[x]\n" + url + "?x=1\nIconIndex=0", "?x=1"},
        {"a lone CR stays in the line", url + "?a=1\rb=2\n", "?a=1\rb=2"},
        {"CR before CR LF", url + "?a=1\r\r\n", "?a=1"},
        {"Ctrl-Z ends the file", "[x]\n\x1A" + url + "?x=1\n", ""},
        {"a NUL byte ends the line", url + "?a=1" + std::string(1, '\0') + "b=2\n", "?a=1"},
        {"case-sensitive", "url=http://x?a=1\nURL=HTTP://x?b=2\nURL=http://x?c=3\n", "?c=3"},
        {"https is no address line", "URL=https://x?a=1\n", ""},
        {"a leading blank", " " + url + "?a=1\n", ""},
        {"an empty file", "", ""},
        {"no address line", "[InternetShortcut]\r\nIconIndex=0\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QueryOf(c.file), c.query);
        EXPECT_EQ(QueryOf(c.file, 4096), c.query) << "read whole";
    }
}

TEST(HomePageQuery, ReadsLinesInPiecesOf259Characters) {
    // The address line's first piece ends the query; the rest of the line is a
    // piece of its own and is not looked at.
    std::string longLine = "URL=http://x?" + std::string(300, 'a') + "\n";
    // The prefix, host and ? take 13 of the 259 characters, which leaves room for 246 of the 300
    // letters.
    EXPECT_EQ(QueryOf(longLine), "?" + std::string(259 - 13, 'a'));

    // A piece that happens to begin with the prefix counts as an address line.
    std::string split = std::string(259, 'x') + "URL=http://y?from=piece\n";
    EXPECT_EQ(QueryOf(split), "?from=piece");
    // One x fewer puts the U into the first piece, so the second begins with RL= and does not
    // count.
    std::string notSplit = std::string(258, 'x') + "URL=http://y?from=piece\n";
    EXPECT_EQ(QueryOf(notSplit), "");

    // A CR LF pair counts as one character of the piece.
    std::string exact = std::string(258, 'x') + "\r\nURL=http://y?z\n";
    EXPECT_EQ(QueryOf(exact), "?z");
}

TEST(EncodeQuery, KeepsWhatAQueryMayCarryAndEncodesTheRest) {
    struct Case {
        std::string query;
        std::string encoded;
    };
    // A % stays only when two hex digits follow, in either case: %2f is kept, while the % of %4
    // and %zz becomes %25. The NUL row passes its length, 5, because a plain literal would end at
    // the zero byte.
    const Case cases[] = {
        {"?src=cd&id=42", "?src=cd&id=42"},
        {"?a=AZaz09-._~!$&()*+,;=:@/?", "?a=AZaz09-._~!$&()*+,;=:@/?"},
        {"?q=%41%2f%7E", "?q=%41%2f%7E"},  // already encoded stays
        {"?q=100%", "?q=100%25"},          // a lone % is encoded
        {"?q=%4", "?q=%254"},
        {"?q=%zz", "?q=%25zz"},
        {"?q=a b", "?q=a%20b"},
        {"?q=\"x\" -k", "?q=%22x%22%20-k"},
        {"?q='x'", "?q=%27x%27"},
        {"?q=a#frag", "?q=a%23frag"},
        {"?q=\\..\\x", "?q=%5C..%5Cx"},
        {"?q=<>^`{|}[]", "?q=%3C%3E%5E%60%7B%7C%7D%5B%5D"},
        {"?q=\t\r\n\x7F", "?q=%09%0D%0A%7F"},
        {std::string("?q=\0x", 5), "?q=%00x"},
        {"?q=\xE9\xFF", "?q=%E9%FF"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(EncodeQuery(c.query), c.encoded);
    }
}

// The second pass must recognise what the first one wrote: ?100% becomes ?100%25, and that %25 is
// then a complete escape and stays.
TEST(EncodeQuery, EncodingTwiceChangesNothing) {
    for (const char* query : {"?a b", "?100%", "?\"x\"", "?%41"})
        EXPECT_EQ(EncodeQuery(EncodeQuery(query)), EncodeQuery(query)) << query;
}

TEST(PageAfterInstall, InstallPageWithTheQueryOnlyForAFreshInstallationWithOne) {
    const std::string site = QS_MAKER_SITE;
    struct Case {
        bool upgrade;
        std::string query;
        std::string page;
    };
    // An upgrade ignores the query. For a fresh installation only an empty string selects
    // installed.asp, so a bare ? still counts as a query. The last row shows the query being
    // encoded on the way: the quote turns into %22 and the blanks into %20.
    const Case cases[] = {
        {false, "?src=cd", site + "/qspro/InstScript.asp?src=cd"},
        {false, "?", site + "/qspro/InstScript.asp?"},
        {false, "", site + "/qspro/installed.asp"},
        {true, "?src=cd", site + "/qspro/installed.asp"},
        {true, "", site + "/qspro/installed.asp"},
        {false, "?x=\" /c calc", site + "/qspro/InstScript.asp?x=%22%20/c%20calc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(PageAfterInstall(c.upgrade, c.query), c.page);
    }
    EXPECT_EQ(MakerHomePage(), site);
}

}  // namespace
}  // namespace qs
