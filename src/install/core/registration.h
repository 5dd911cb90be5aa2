// The registry entries that register an installation with Windows, as data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/core/lead_bytes.h"
#include "base/core/product_keys.h"
#include "base/core/setup_context.h"

namespace qs {

// One value under HKEY_LOCAL_MACHINE; an empty name is the key's default value.
// Text is written as a string value (REG_SZ), a number as a DWORD (REG_DWORD),
// which is how Windows and package managers read "EstimatedSize", "NoModify"
// and "NoRepair".
struct RegistryEntry {
    const char* key;
    const char* name;
    std::variant<std::string, uint32_t> data;
};

// Whether the installation can be removed: the uninstaller and the whole
// uninstall log are in the installation folder.
enum class Removal { kPossible, kImpossible };

// What is known of an installation only once its files are in place.
struct InstalledFacts {
    std::string installDate;     // "YYYYMMDD", the local date of the installation
    uint32_t estimatedSize = 0;  // the installation folder's files, in KB
};

// The entries in the order they are written, all but the version that the
// Add/Remove Programs entry shows (see VersionEntry). displayName is the
// product's name from the string table; homePage the maker's home page. An
// installation that cannot be removed gets no entry in Add/Remove Programs: a
// command there that cannot run is worse than none. Its product key and App
// Paths are written all the same: by them the next setup finds the
// installation and completes it.
std::vector<RegistryEntry> RegistrationEntries(const SetupContext& setup,
                                               const std::string& displayName,
                                               const std::string& homePage,
                                               const LeadBytes& leadBytes,
                                               Removal removal = Removal::kPossible,
                                               const InstalledFacts& facts = {});

// The version that the Add/Remove Programs entry shows ("DisplayVersion"),
// written last, once the installation is complete: nothing failed, though a
// file may wait for the restart (exit status 3010), which completes it. Until
// then the entry keeps the version of the earlier installation, or shows none
// (a fresh one), so that a deployment tool that detects the product by it
// does not take an upgrade that was killed or failed for done. Nothing for an
// installation that gets no entry.
std::optional<RegistryEntry> VersionEntry(const SetupContext& setup, Removal removal);

// "%d.%02d.%02d" of major, minor and build: 6.30.2.0 shows as 6.30.02.
std::string DisplayVersion(const ProductVersion& version);

// The date as "InstallDate" holds it: YYYYMMDD.
std::string InstallDateText(int year, int month, int day);

// Bytes as "EstimatedSize" counts them: whole KB, rounded up, at most what a
// DWORD holds.
uint32_t EstimatedSizeOf(uint64_t bytes);

}  // namespace qs
