#include "uninstall/win32/registry_cleanup.h"

#include <shlobj.h>

#include <cstring>
#include <optional>

#include "base/win32/effects.h"
#include "base/win32/registry.h"
#include "uninstall/core/product_registry.h"

namespace qs {
namespace {

// Values are read into a buffer of this many bytes. A value that does not fit
// reads as missing.
constexpr DWORD kValueBuffer = 512;

HKEY ClassesRoot() {
    const HKEY standIn = CurrentEffects().classesRoot;
    return standIn != nullptr ? standIn : HKEY_CLASSES_ROOT;
}

void NotifyAssociationsChanged() {
    if (const auto& standIn = CurrentEffects().notifyAssociationsChanged)
        standIn();
    else
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

// A value as text up to its first zero; nothing when it is missing or does not
// fit the buffer. Its registry type is not examined.
std::optional<std::string> QueryValueText(HKEY key, const char* value) {
    char buffer[kValueBuffer] = {};
    DWORD size = sizeof buffer;
    if (RegQueryValueExA(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::string(buffer, strnlen(buffer, size));
}

// Gives one file type back, when its value names the product. True when it did.
bool RestoreFileType(HKEY types, const char* extension, const char* programValue) {
    UniqueKey type = OpenRegKey(types, extension, KEY_ALL_ACCESS);
    if (!type) return false;
    std::optional<std::string> program = QueryValueText(type.Get(), programValue);
    if (!program || !IsClaimedByProduct(*program)) return false;
    std::optional<std::string> previous = QueryValueText(type.Get(), kPreviousOwnerValue);
    if (previous && !previous->empty()) {
        (void)SetStringValue(type.Get(), programValue, *previous);
    } else {
        (void)RegDeleteValueA(type.Get(), programValue);
    }
    (void)RegDeleteValueA(type.Get(), kPreviousOwnerValue);
    return true;
}

}  // namespace

bool DeleteRegistryTree(HKEY root, const std::string& subkey) {
    if (UniqueKey key = OpenRegKey(root, subkey, KEY_ALL_ACCESS)) {
        DWORD index = 0;
        while (std::optional<std::string> child = SubkeyName(key.Get(), index)) {
            ++index;
            // The next child moves into the place of a deleted one; a child that
            // stays is stepped over.
            if (DeleteRegistryTree(key.Get(), *child)) --index;
        }
    }
    return DeleteRegKey(root, subkey);
}

void DeleteKeyIfNoSubkeys(const std::string& subkey, HKEY root) {
    UniqueKey key = OpenRegKey(root, subkey, KEY_ALL_ACCESS);
    if (!key) return;
    bool hasSubkey = SubkeyName(key.Get(), 0).has_value();
    key.Reset();
    if (!hasSubkey) (void)DeleteRegKey(root, subkey);
}

namespace {

// A key that is one entry among others': a single delete, since an entry that
// has gained sub-keys is not the product's alone any more.
void RemoveEntry(const char* parent, const char* entry, const RemovalObserver& observer) {
    const std::string name = std::string("HKEY_LOCAL_MACHINE\\") + parent + "\\" + entry;
    UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, parent, KEY_ALL_ACCESS);
    const bool there = key && static_cast<bool>(OpenRegKey(key.Get(), entry, KEY_READ));
    const RemovalResult result = !there                           ? RemovalResult::kNotThere
                                 : DeleteRegKey(key.Get(), entry) ? RemovalResult::kRemoved
                                                                  : RemovalResult::kLeft;
    if (observer) observer({RemovalItem::kRegistryKey, result, name, 0});
}

}  // namespace

void CleanProductRegistry(const RemovalObserver& observer) {
    // A key's tree goes, and the observer hears whether it was there and went.
    auto removeTree = [&observer](HKEY root, const std::string& rootName, const std::string& subkey,
                                  bool tellWhenMissing) {
        const bool there = static_cast<bool>(OpenRegKey(root, subkey, KEY_READ));
        if (!there && !tellWhenMissing) return;
        const RemovalResult result = !there                             ? RemovalResult::kNotThere
                                     : DeleteRegistryTree(root, subkey) ? RemovalResult::kRemoved
                                                                        : RemovalResult::kLeft;
        if (observer) observer({RemovalItem::kRegistryKey, result, rootName + "\\" + subkey, 0});
    };

    removeTree(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", kProductKey, true);
    removeTree(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", kProductKey, true);
    DeleteKeyIfNoSubkeys(kMakerKey, HKEY_LOCAL_MACHINE);
    DeleteKeyIfNoSubkeys(kMakerKey, HKEY_CURRENT_USER);

    // Every loaded user hive; the current user's is among them and is visited
    // a second time, without effect.
    ForEachUserHive([&removeTree](HKEY user) {
        removeTree(user, "HKEY_USERS\\(a user)", kProductKey, false);
        DeleteKeyIfNoSubkeys(kMakerKey, user);
    });

    removeTree(ClassesRoot(), "HKEY_CLASSES_ROOT", kDocumentType, false);

    RemoveEntry(kAppPathsKey, kAppPathEntry, observer);
}

void RemoveUninstallEntry(const RemovalObserver& observer) {
    RemoveEntry(kUninstallKey, kUninstallEntry, observer);
}

void RestoreFileAssociations(const RemovalObserver& observer) {
    // The user's own choices when Explorer keeps them; else the types of
    // HKEY_CLASSES_ROOT, with their program in the default value.
    const char* programValue = kFileExtsValue;
    UniqueKey types = OpenRegKey(HKEY_CURRENT_USER, kFileExtsKey, KEY_ALL_ACCESS);
    if (!types) {
        types = OpenRegKey(ClassesRoot(), "", KEY_ALL_ACCESS);
        programValue = "";
    }
    if (!types) return;
    bool changed = false;
    for (const char* extension : kClaimedExtensions) {
        if (!RestoreFileType(types.Get(), extension, programValue)) continue;
        changed = true;
        if (observer) observer({RemovalItem::kFileType, RemovalResult::kRemoved, extension, 0});
    }
    if (changed) NotifyAssociationsChanged();
}

}  // namespace qs
