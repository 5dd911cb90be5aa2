// What the wizard shows while it installs, as rules without a window: where the
// progress bar stands for the bytes placed so far, and how the name of the file
// being placed is cut to the width of its line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/core/lead_bytes.h"

namespace qs {

// The progress bar's range: its position is a fraction of this, fine enough
// for a bar of any width and far below the control's 32-bit limit.
constexpr int kProgressRange = 10000;

// Where the bar stands after `placed` of `total` bytes: 0 to kProgressRange,
// never past it, and 0 while nothing is known to be placed (a total of 0 has
// nothing to show until the installation is over, when the bar is filled).
int ProgressPosition(uint64_t placed, uint64_t total);

// The text shown in place of a part that does not fit.
constexpr std::string_view kEllipsis = "...";

// The width of a text in the control's font, in pixels.
using TextWidth = std::function<int(std::string_view)>;

// A name as it fits `available` pixels: the name itself when it fits, else with
// its middle replaced by the ellipsis. The file's own name, after the last
// backslash, is kept whole whenever the ellipsis and it fit, with as much of
// the folders before it as fits too; a file name that does not fit even so
// keeps as many characters of its start and of its end. Only whole characters
// of the code page are kept; with no room at all, the ellipsis alone.
std::string MiddleEllipsis(std::string_view name, int available, const TextWidth& width,
                           const LeadBytes& leadBytes);

}  // namespace qs
