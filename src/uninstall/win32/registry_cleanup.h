// Taking the product's registry footprint away: its settings keys for the
// machine and for every loaded user hive, the maker's key once it is empty, the
// document type, the application path, the image file types it claimed, and
// the uninstall entry, which goes last (RemoveUninstallEntry). Every failure is
// passed over silently. Every key goes through the program's registry view,
// with full access, as setup wrote it.
#pragma once

#include <windows.h>

#include <string>

#include "uninstall/core/removal_report.h"

namespace qs {

// Deletes the sub-key and everything below it, deepest keys first. A key that
// cannot be deleted is stepped over, and then its parents stay as well. True
// when the sub-key itself was deleted.
bool DeleteRegistryTree(HKEY root, const std::string& subkey);

// Deletes the sub-key when it has no sub-keys of its own; its values do not
// keep it.
void DeleteKeyIfNoSubkeys(const std::string& subkey, HKEY root);

// The product's settings keys (machine, current user, every hive under
// HKEY_USERS), the maker's key where it has become empty, the document type and
// the application path. The observer is told of each key (of a user's hive only
// when it was there).
void CleanProductRegistry(const RemovalObserver& observer = {});

// Add/Remove Programs' entry for the product (a single delete: an entry that
// has gained sub-keys is not the product's alone). The removal takes it last,
// once everything else is gone: a removal that is cut short or leaves
// something keeps the entry, and its QuietUninstallString, to be run again.
void RemoveUninstallEntry(const RemovalObserver& observer = {});

// Gives the image file types that name the product back to the program that
// owned them before (the "QshotOld" value), or clears them, and tells the shell
// once when any type changed. The observer is told of each type given back.
void RestoreFileAssociations(const RemovalObserver& observer = {});

}  // namespace qs
