// The wizard's rules that need no window: how much of the agreement it shows,
// the version line of the welcome page, the choice of the destination folder, and the checks of the
// program group's name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"
#include "base/core/product_files.h"
#include "base/core/setup_context.h"

namespace qs {

// --- Agreement page ---------------------------------------------------------

// The file is read from the package folder that setup was started from, never
// from the current folder: a console or a shortcut can start setup anywhere.
constexpr char kAgreementFile[] = "agreement.txt";

// An agreement is a few hundred kilobytes at most. A larger file is a damaged
// or mistaken package: the page shows its first mebibyte, because the text box
// lays out what it is given before the page can be used (under Wine about
// 2.5 s for a mebibyte, 20 s for 4 MiB and four minutes for 50 MB, with the
// wizard not responding), and reading it whole could run a 32-bit process out
// of memory.
constexpr size_t kMaxAgreementBytes = 1024 * 1024;

// --- Welcome page -----------------------------------------------------------

// "Beta <revision>" for a pre-release, nothing for a release (revision 0).
std::string VersionSuffix(const ProductVersion& version);

// A conversion wider than this is written this wide: a format with "%999999d"
// must not make a text of a million blanks.
constexpr size_t kMaxFieldWidth = 32;

// Fills the version format of the welcome page, as printf would: the
// conversions take, in this order, major, minor and build (numbers) and the
// suffix (text). The format comes from the dialog template, which translators
// edit, so it is read here and never handed to printf: only %d, %i, %u and %s
// with the flags "0" and "-" and a width are conversions, "%%" is a percent
// sign, anything else stays as written; a conversion past the fourth takes
// nothing, and a number written with %s or a text with %d is written as it is.
std::string FormatVersionText(std::string_view format, const ProductVersion& version);

// --- Folder page ------------------------------------------------------------

// The main programs of versions 4 and 5, which version 6 must not share a
// folder with.
constexpr char kOldProductExe[] = "Qshot.exe";
constexpr char kOldProduct5Exe[] = "Qshot5.exe";

// What the folder that the user picked in the browser holds.
struct ChosenFolderFacts {
    bool holdsOldVersion = false;  // Qshot.exe or Qshot5.exe
    bool holdsProduct = false;     // Qshot6.exe
    size_t entries = 0;            // files and folders in it, hidden ones too
};

enum class FolderVerdict {
    RefuseOldVersion,  // string 14; the destination stays as it was
    Take,              // install into exactly this folder
    TakeSubfolder,     // install into a "Quillshot 6" folder inside it
};

// A folder with the product in it is an earlier installation and is taken as
// it is; so is an empty or vanished one. A folder with other things in it gets
// a folder of the product's own inside it.
FolderVerdict JudgeChosenFolder(const ChosenFolderFacts& facts);

// The destination for a folder judged Take or TakeSubfolder. The product
// folder is joined with one separator, also to a drive root ("C:\").
std::string DestinationFor(std::string_view chosen, FolderVerdict verdict,
                           const LeadBytes& leadBytes);

// Whether the folder page says that the destination holds a previous copy
// (string 19): only when setup found an earlier installation.
bool ShowsPreviousCopyHint(bool freshInstall, bool destinationHoldsProduct);

// --- Program-group page -----------------------------------------------------

// A group name shorter than this, in bytes, after trimming is refused.
constexpr size_t kMinGroupNameLength = 3;

// The text without the white space at its start and end: tab, line feed,
// vertical tab, form feed, carriage return and blank. In the double-byte code
// pages of Windows no trail byte has one of these values, so a byte-wise trim
// is also right for multibyte text.
std::string TrimBlanks(std::string_view text);

bool IsGroupNameLongEnough(std::string_view trimmedName);

// The part of a path after its last backslash, or the whole path when it has
// none.
std::string_view LastPathPart(std::string_view path, const LeadBytes& leadBytes);

// Whether a group name would put the shortcuts into a startup folder: both are
// given lower-cased in the code page; an empty name (a missing folder) never
// matches.
bool IsStartupFolderName(std::string_view lowerGroupName, std::string_view lowerFolderName);

}  // namespace qs
