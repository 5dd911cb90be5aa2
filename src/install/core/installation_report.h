// What the diagnostic log tells of an installation, line by line: each script
// line and what became of it, the shortcuts, the registry values. The texts are
// said here, without the system; the system's own message for an error is
// handed in as `reason`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "install/core/placement_outcome.h"
#include "install/core/registration.h"
#include "install/core/script_steps.h"

namespace qs {

// Whether the line holds nothing but white space: such a line is not reported.
bool IsBlankLine(std::string_view line);

// "Line 3: File Copy: Qshot6.exe", the heading of a script line's report, by
// the number of its line in the file; "Line 3, continued: ..." for a later
// piece of a line longer than setup reads at once.
std::string ScriptLineHeading(int number, std::string_view line, bool continued = false);

// Why a line does nothing in an installation, for a step that copies and makes
// nothing (Skip, Outside); nothing for a blank line.
std::optional<std::string> SkippedLineText(std::string_view line, const ScriptStep& step,
                                           bool wow64);

// What became of one file: placed, replaced, moved aside, waiting for the
// restart, failed with the system's reason.
std::string PlacementLine(const PlacementOutcome& outcome, std::string_view reason);

// What became of a "Make Dir: " line's folder.
enum class FolderMade { kMade, kThere, kThroughLink, kFailed };
std::string MadeFolderLine(std::string_view folder, FolderMade made, std::string_view reason,
                           uint32_t error);

// A library that the system folder holds already: the line's copy is left out.
std::string ProvidedLibraryLine(std::string_view name);

// A shortcut saved, or not (an HRESULT and the system's reason).
std::string ShortcutLine(std::string_view link, std::string_view target, bool saved,
                         std::string_view reason, uint32_t error);

// A registry value written, or not: key, name and data as they were meant.
std::string RegistryLine(const RegistryEntry& entry, bool written, std::string_view reason,
                         uint32_t error);

}  // namespace qs
