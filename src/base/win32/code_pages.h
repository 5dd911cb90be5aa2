// The code pages the program's narrow text is in. The program's own narrow
// strings (paths, registry values, window texts) are in the process's ANSI
// code page: UTF-8 where Windows honours the manifest's request for it
// (Windows 10 version 1903 and later), else the system's ANSI code page, as on
// every Windows before. Files written in an ANSI code page (install scripts and
// uninstall logs) are in the system's, whatever the process's is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qs {

// The code page of the process's narrow calls (GetACP).
unsigned ProcessCodePage();
// The system's ANSI code page, in which files without a mark of UTF-8 were
// written (LOCALE_IDEFAULTANSICODEPAGE of the system locale).
unsigned SystemAnsiCodePage();
// Whether the process's narrow calls take and give UTF-8.
bool RunsInUtf8();

// The text turned from one code page into another, character for character;
// nothing when a character has no counterpart in the other, or the text is
// not valid in its own (no character is ever replaced by a look-alike or a
// question mark: in a path, "?" is a wildcard).
std::optional<std::string> Recode(std::string_view text, unsigned from, unsigned to);

// UTF-16 text from the system in the process's code page, exactly; nothing
// when that code page cannot hold it.
std::optional<std::string> NarrowExactly(std::wstring_view text);
// The same between UTF-16 and a code page given (CP_UTF8 holds everything).
std::optional<std::string> NarrowExactly(std::wstring_view text, unsigned codePage);
std::optional<std::wstring> WideExactly(std::string_view text, unsigned codePage);
// The process's narrow text as UTF-16.
std::wstring Widen(std::string_view text);

// Text to be shown, from a code page into the process's: a character either
// cannot spell becomes the replacement character, as an editor shows it.
std::string TextToShow(std::string_view text, unsigned codePage);

// A path the system gave in UTF-16, in the process's code page: as it is when
// that code page holds it (always where the process runs in UTF-8); else its
// short (8.3) form, which every Windows makes of ASCII letters where the
// volume keeps short names; nothing when there is neither.
std::optional<std::string> NarrowPath(const std::wstring& path);

}  // namespace qs
