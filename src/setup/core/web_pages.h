// The pages on the maker's web server that setup opens, and the query that the
// product's Internet shortcut HomePage.url passes on to the install page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/core/text_reader.h"

namespace qs {

// HomePage.url is read in pieces of at most this many characters, as a line
// buffer of 260 bytes holds them; a longer line arrives as several pieces, and
// each is looked at as a line of its own.
constexpr size_t kMaxHomePageLine = 259;

// The address line: the first line that begins with "URL=http://", without its
// line end; nothing when no line begins so. The file is read as text mode reads
// it (CR LF and LF end a line, Ctrl-Z ends the file) and only as far as that
// line; a line is a C string, so it ends at a NUL byte.
std::optional<std::string> HomePageAddressLine(const ByteSource& read);

// The query of the address line: the text from its first "?" (included) to its
// end. Empty when there is no address line, or it has no "?".
std::string HomePageQuery(const ByteSource& read);

// The query as it may stand in an address handed to the shell. It comes from a
// file in the install folder, so it must stay the query of the one page it is
// appended to: whatever a query may carry by RFC 3986 stays as it is (letters,
// digits, - . _ ~ ! $ & ( ) * + , ; = : @ / ? and a % that begins a %XX escape);
// every other byte becomes %XX with upper-case hex digits. That takes the
// blank, the quotes, the control characters, "#", "\", "<", ">", "^", "`",
// "{", "|", "}", "[", "]", a "%" without two hex digits after it and every
// byte of 127 and above. "'" is encoded too, as browsers do in the query of
// an http address.
std::string EncodeQuery(std::string_view query);

// The maker's home page, the same address that the damaged-setup message names.
std::string MakerHomePage();

// The page opened after an installation: "/qspro/installed.asp" after an
// upgrade or when there is no query, else "/qspro/InstScript.asp" followed by
// the encoded query.
std::string PageAfterInstall(bool upgradeFromOlder, std::string_view query);

}  // namespace qs
