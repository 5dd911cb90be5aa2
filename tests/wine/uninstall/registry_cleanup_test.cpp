// Registry cleanup in a sandbox of this process's registry roots.
#include "uninstall/win32/registry_cleanup.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include "base/win32/effects.h"
#include "base/win32/registry.h"
#include "support/registry_sandbox.h"

namespace qs::test {
namespace {

// Exercises the registry cleanup on real keys: a test plants product keys beside foreign ones,
// runs the cleanup, then reads back what went and what stayed. The fixture supplies the sandboxed
// roots, a key that serves as the classes root, and a counter for the notices of changed file
// associations. Two of the tests also lock a key, to show that one failure does not end a walk.
// The file type tests plant their extensions first, because whether the FileExts key exists
// decides which place the restoration works on.
const char kProduct[] = "SOFTWARE\\Brackenfold\\Quillshot 6";
const char kMaker[] = "SOFTWARE\\Brackenfold";
const char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
const char kFileExts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
const char kQshot[] = "C:\\Program Files (x86)\\Quillshot 6\\Qshot6.exe";

void MakeKey(HKEY root, const std::string& path) {
    ASSERT_TRUE(CreateRegKey(root, path)) << path;
}

// A key that the program cannot open with full access, as a hive of another
// user or a key with a stricter owner would be; its access is given back before
// the sandbox is taken down.
class LockedKey {
  public:
    LockedKey(HKEY root, const std::string& path) : root_(root), path_(path) {
        // The denial stands before the grant because access checks read the entries in order. An
        // open that asks for full access includes the denied right and is refused, while one that
        // asks only for other rights still succeeds.
        SetAccess("D:(D;;0x2;;;WD)(A;;GA;;;WD)");  // everyone: no setting of values
    }
    // A lock declared in a test body ends with that body, before the fixture's sandbox goes, so
    // full access is back in time.
    ~LockedKey() { SetAccess("D:(A;;GA;;;WD)"); }

  private:
    void SetAccess(const char* sddl) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                             nullptr);
        // Only WRITE_DAC is asked for. The denial does not cover it, so the same open works again
        // in the destructor, when the key is locked.
        UniqueKey key = OpenRegKey(root_, path_, WRITE_DAC);
        EXPECT_TRUE(key) << path_;
        RegSetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, descriptor);
        // The conversion allocates the descriptor with LocalAlloc and leaves it to the caller to
        // free.
        LocalFree(descriptor);
    }

    // Root and path are kept, not a handle, since the key is opened anew for each change of
    // access.
    HKEY root_;
    std::string path_;
};

// The cleanup walks whole roots (every hive under HKEY_USERS), so each root of
// the sandbox must start empty and hold nothing of another.
TEST(RegistrySandbox, StartsEveryRootEmpty) {
    RegistrySandbox sandbox;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS, HKEY_CLASSES_ROOT}) {
        char name[MAX_PATH] = {};
        DWORD length = sizeof name;
        // Index 0 names a first sub-key if there is one, so success here means that the root is
        // not empty; the name found is then printed.
        EXPECT_NE(RegEnumKeyExA(root, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS)
            << name;
    }
}

// Member order matters: the sandbox is built first and destroyed last, so the classes key is
// opened and closed inside it.
class RegistryCleanup : public testing::Test {
  protected:
    void SetUp() override {
        classes_ = CreateRegKey(HKEY_LOCAL_MACHINE, "Classes Root");
        ASSERT_TRUE(classes_);
        // The effects hold the bare handle of classes_ and a callback into this object. They are
        // therefore set up after the key is open, and TearDown ends them while both still exist.
        effects_.emplace(Effects{
            .notifyAssociationsChanged = [this] { ++notifications_; },
            .classesRoot = classes_.Get(),
        });
    }
    void TearDown() override { effects_.reset(); }

    HKEY Classes() const { return classes_.Get(); }

    RegistrySandbox sandbox_;
    UniqueKey classes_;
    int notifications_ = 0;
    std::optional<EffectsForTesting> effects_;
};

TEST_F(RegistryCleanup, DeleteRegistryTreeDeletesNestedKeysDeepestFirst) {
    // The branches differ in depth and share parents, so a parent becomes deletable only after all
    // the branches below it are gone.
    for (const char* key : {"\\Settings\\Recent\\Files\\2024", "\\Settings\\Recent\\Folders",
                            "\\Settings\\Toolbar", "\\Plugins\\Filters\\Blur\\Options"}) {
        SetRegString(HKEY_LOCAL_MACHINE, kProduct + std::string(key), "Value", "x");
    }
    SetRegString(HKEY_LOCAL_MACHINE, kProduct, "Path", "C:\\Q");

    EXPECT_TRUE(DeleteRegistryTree(HKEY_LOCAL_MACHINE, kProduct));

    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kProduct));
    // The deletion ends at the key it was given: the maker key stays, though it is now empty.
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kMaker));
    EXPECT_FALSE(DeleteRegistryTree(HKEY_LOCAL_MACHINE, kProduct));  // gone already
}

TEST_F(RegistryCleanup, DeleteRegistryTreeStepsOverAChildThatStays) {
    std::string product = kProduct;
    for (const char* key : {"\\A\\Deep", "\\Locked\\Child", "\\Z\\Deep"})
        MakeKey(HKEY_LOCAL_MACHINE, product + key);
    // Locked lies between A and Z, so the walk has to get past a child that it cannot remove to
    // reach the next one.
    LockedKey locked(HKEY_LOCAL_MACHINE, product + "\\Locked");

    EXPECT_FALSE(DeleteRegistryTree(HKEY_LOCAL_MACHINE, product));

    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, product + "\\A"));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, product + "\\Z"));  // after the one that stays
    // Child has no lock of its own; it stays because its parent does.
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, product + "\\Locked\\Child"));
}

TEST_F(RegistryCleanup, DeleteKeyIfNoSubkeysKeepsAMakerKeyThatHoldsAnotherProduct) {
    SetRegString(HKEY_LOCAL_MACHINE, kMaker, "Licence", "x");
    SetRegString(HKEY_CURRENT_USER, kMaker, "Licence", "x");
    // Both roots hold the same value, so this sub-key is the only difference between the key that
    // goes and the one that stays.
    MakeKey(HKEY_CURRENT_USER, kMaker + std::string("\\Fernpress 2"));

    DeleteKeyIfNoSubkeys(kMaker, HKEY_LOCAL_MACHINE);
    DeleteKeyIfNoSubkeys(kMaker, HKEY_CURRENT_USER);
    // A missing key must be harmless; the call has no result to check.
    DeleteKeyIfNoSubkeys("SOFTWARE\\Missing", HKEY_CURRENT_USER);

    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kMaker));  // values alone do not keep it
    // The deletion does not climb: SOFTWARE stays although its only sub-key has gone.
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE"));
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kMaker, "Licence"), "x");
}

TEST_F(RegistryCleanup, CleanProductRegistryRemovesTheProductEverywhere) {
    std::string product = kProduct;
    std::string uninstall = kUninstall;
    std::string appPaths = kAppPaths;
    // The machine: the settings go, the maker stays for its other product.
    SetRegString(HKEY_LOCAL_MACHINE, product + "\\Settings\\Recent", "1", "a.png");
    MakeKey(HKEY_LOCAL_MACHINE, kMaker + std::string("\\Fernpress 2"));
    // The current user: the maker holds only values once the settings are gone.
    SetRegString(HKEY_CURRENT_USER, product + "\\Window", "Left", "10");
    // This value must not save the maker key: once the product is gone no sub-key is left, and key
    // and value go together.
    SetRegString(HKEY_CURRENT_USER, kMaker, "Licence", "x");
    // Loaded user hives, with and without the product.
    SetRegString(HKEY_USERS, "S-1-5-21-200\\" + product + "\\Window", "Left", "10");
    // This hive holds only the other product, so its maker key has to stay. In the hives before
    // and after it the product is the maker's only sub-key, so the maker goes as well.
    MakeKey(HKEY_USERS, "S-1-5-21-300\\" + std::string(kMaker) + "\\Fernpress 2");
    SetRegString(HKEY_USERS, "S-1-5-21-400\\" + product, "Path", "C:\\Q");
    // An empty Software key shows that the cleanup removes no more of a hive than the maker key.
    MakeKey(HKEY_USERS, ".DEFAULT\\Software");
    // The document type, the uninstall entry and the application path.
    SetRegString(Classes(), "QS6.Document\\shell\\open\\command", "", kQshot);
    MakeKey(Classes(), "Fernpress.Document");
    SetRegString(HKEY_LOCAL_MACHINE, uninstall + "\\Quillshot 6", "DisplayName", "Quillshot 6");
    MakeKey(HKEY_LOCAL_MACHINE, uninstall + "\\Fernpress 2");
    SetRegString(HKEY_LOCAL_MACHINE, appPaths + "\\Qshot6.exe", "", kQshot);
    MakeKey(HKEY_LOCAL_MACHINE, appPaths + "\\Fernpress.exe");

    CleanProductRegistry();
    // The entry goes last, on its own, once everything else is gone.
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, uninstall + "\\Quillshot 6"));
    RemoveUninstallEntry();

    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, product));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kMaker + std::string("\\Fernpress 2")));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kMaker));
    EXPECT_FALSE(RegKeyExists(HKEY_USERS, "S-1-5-21-200\\" + std::string(kMaker)));
    EXPECT_TRUE(RegKeyExists(HKEY_USERS, "S-1-5-21-300\\" + std::string(kMaker) + "\\Fernpress 2"));
    EXPECT_FALSE(RegKeyExists(HKEY_USERS, "S-1-5-21-400\\" + std::string(kMaker)));
    EXPECT_TRUE(RegKeyExists(HKEY_USERS, ".DEFAULT\\Software"));
    EXPECT_FALSE(RegKeyExists(Classes(), "QS6.Document"));
    EXPECT_TRUE(RegKeyExists(Classes(), "Fernpress.Document"));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, uninstall + "\\Quillshot 6"));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, uninstall + "\\Fernpress 2"));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, appPaths + "\\Qshot6.exe"));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, appPaths + "\\Fernpress.exe"));
}

TEST_F(RegistryCleanup, CleanProductRegistryPassesOverAHiveThatDoesNotOpen) {
    std::string product = kProduct;
    for (const char* hive : {"S-1-5-21-100", "S-1-5-21-200"})
        SetRegString(HKEY_USERS, hive + ("\\" + product), "Path", "C:\\Q");
    // The lock is on the hive's top key, so the product below it stays out of reach though its own
    // access is unchanged.
    LockedKey locked(HKEY_USERS, "S-1-5-21-100");

    CleanProductRegistry();

    EXPECT_TRUE(RegKeyExists(HKEY_USERS, "S-1-5-21-100\\" + product));
    EXPECT_FALSE(RegKeyExists(HKEY_USERS, "S-1-5-21-200\\" + product));  // enumerated after it
}

TEST_F(RegistryCleanup, TheUninstallEntryAndTheApplicationPathGoOnlyAlone) {
    std::string entry = kUninstall + std::string("\\Quillshot 6");
    SetRegString(HKEY_LOCAL_MACHINE, entry, "DisplayName", "Quillshot 6");
    // A sub-key is what keeps the entry, as with the maker key; the same holds for Plugins under
    // the application path below. Both keys must stay whole, the entry with its DisplayName.
    MakeKey(HKEY_LOCAL_MACHINE, entry + "\\Patches");
    SetRegString(HKEY_LOCAL_MACHINE, kAppPaths + std::string("\\Qshot6.exe\\Plugins"), "", "x");

    CleanProductRegistry();
    RemoveUninstallEntry();

    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, entry, "DisplayName"), "Quillshot 6");
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, entry + "\\Patches"));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kAppPaths + std::string("\\Qshot6.exe\\Plugins")));
}

// What a test writes for one extension. An absent value and an empty one are different cases: the
// first is not written at all, the second is written as an empty string.
struct FileType {
    const char* extension;
    std::optional<std::string> program;  // nothing: no value
    std::optional<std::string> previous;
};

// The value's name depends on the place: "Application" under FileExts, the unnamed default value
// under the classes. The key is made even if neither value is given.
void WriteFileTypes(HKEY types, const char* programValue, const std::vector<FileType>& all) {
    for (const FileType& t : all) {
        MakeKey(types, t.extension);
        if (t.program) SetRegString(types, t.extension, programValue, *t.program);
        if (t.previous) SetRegString(types, t.extension, "QshotOld", *t.previous);
    }
}

TEST_F(RegistryCleanup, RestoreFileAssociationsGivesUsersTypesBack) {
    UniqueKey fileExts = CreateRegKey(HKEY_CURRENT_USER, kFileExts);
    const std::string viewer = "C:\\Program Files\\Viewer\\viewer.exe";
    // 511 characters and the terminating null make 512 bytes. One character more, as for .cmp, no
    // longer fits, and the previous program then counts as absent.
    const std::string longest(511, 'v');  // fills the value buffer with its end
    // Pairs what is written before the restoration with the two values expected after it; nothing
    // means that the value must be gone.
    struct Case {
        FileType type;
        std::optional<std::string> program;  // afterwards
        std::optional<std::string> previous;
    };
    // A type is changed only if its program is recognised as the product's. Then a previous
    // program that is not empty is put back, otherwise the program value is deleted, and QshotOld
    // goes in both cases. An unrecognised program leaves both values alone: for .tiff the value
    // has 511 + 10 = 521 characters, too long to be read, so its ending does not count.
    const Case cases[] = {
        {{".png", kQshot, viewer}, viewer, std::nullopt},
        {{".bmp", kQshot, ""}, std::nullopt, std::nullopt},
        {{".jpg", kQshot, std::nullopt}, std::nullopt, std::nullopt},
        {{".gif", "C:\\Paint\\paint.exe", viewer}, "C:\\Paint\\paint.exe", viewer},
        {{".tif", "C:\\Q\\qshot6.exe", viewer}, "C:\\Q\\qshot6.exe", viewer},  // case counts
        {{".tga", std::nullopt, viewer}, std::nullopt, viewer},
        {{".dib", kQshot, longest}, longest, std::nullopt},
        {{".cmp", kQshot, longest + "v"}, std::nullopt, std::nullopt},  // too long: unread
        {{".tiff", longest + "Qshot6.exe", viewer}, longest + "Qshot6.exe", viewer},
        {{".wpg", kQshot, viewer}, viewer, std::nullopt},  // the last of the table
        {{".psd", kQshot, viewer}, kQshot, viewer},        // not one of the product's types
    };
    std::vector<FileType> types;
    for (const Case& c : cases) types.push_back(c.type);
    WriteFileTypes(fileExts.Get(), "Application", types);
    // Without this value the check on the classes below would prove nothing: it names the product,
    // yet must survive because FileExts exists.
    SetRegString(Classes(), ".png", "", kQshot);  // only looked at without FileExts

    RestoreFileAssociations();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.extension);
        EXPECT_EQ(GetRegString(fileExts.Get(), c.type.extension, "Application"), c.program);
        EXPECT_EQ(GetRegString(fileExts.Get(), c.type.extension, "QshotOld"), c.previous);
    }
    UniqueKey png = OpenRegKey(fileExts.Get(), ".png", KEY_READ);
    DWORD type = 0, size = 0;
    // With no data buffer the query gives only type and size. The size must count the terminating
    // null: 34 characters of path make 35 bytes.
    RegQueryValueExA(png.Get(), "Application", nullptr, &type, nullptr, &size);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, viewer.size() + 1);
    EXPECT_EQ(GetRegString(Classes(), ".png", ""), kQshot);
    // Six of the types change (.png, .bmp, .jpg, .dib, .cmp and .wpg), but the shell is told once
    // for the whole run.
    EXPECT_EQ(notifications_, 1);
}

TEST_F(RegistryCleanup, RestoreFileAssociationsFallsBackToClassesWithoutFileExts) {
    const std::string viewer = "viewer.png.1";
    // No FileExts key is made in this test, which is what sends the restoration to the classes and
    // their default values.
    WriteFileTypes(Classes(), "", {{".png", kQshot, viewer}, {".jpg", kQshot, std::nullopt}});
    SetRegString(Classes(), ".jpg", "Content Type", "image/jpeg");

    RestoreFileAssociations();

    EXPECT_EQ(GetRegString(Classes(), ".png", ""), viewer);
    EXPECT_EQ(GetRegString(Classes(), ".png", "QshotOld"), std::nullopt);
    EXPECT_EQ(GetRegString(Classes(), ".jpg", ""), std::nullopt);
    // Only the product's own value is taken out; the extension's key stays with whatever else it
    // holds.
    EXPECT_EQ(GetRegString(Classes(), ".jpg", "Content Type"), "image/jpeg");
    EXPECT_EQ(notifications_, 1);
}

TEST_F(RegistryCleanup, RestoreFileAssociationsTellsTheShellNothingWhenNothingChanged) {
    UniqueKey fileExts = CreateRegKey(HKEY_CURRENT_USER, kFileExts);
    // Neither type qualifies: one belongs to another program, the other has no program. A leftover
    // QshotOld alone is no reason for a change.
    WriteFileTypes(fileExts.Get(), "Application",
                   {{".gif", "C:\\Paint\\paint.exe", "x"}, {".png", std::nullopt, "x"}});

    RestoreFileAssociations();
    EXPECT_EQ(notifications_, 0);

    // The handle is closed before the keys are deleted, and the extensions go before their parent,
    // since Win32 does not delete a key that still has sub-keys. FileExts itself must be gone, or
    // the second run would look there again and not at the classes.
    fileExts.Reset();
    DeleteRegKey(HKEY_CURRENT_USER, kFileExts + std::string("\\.gif"));
    DeleteRegKey(HKEY_CURRENT_USER, kFileExts + std::string("\\.png"));
    DeleteRegKey(HKEY_CURRENT_USER, kFileExts);
    RestoreFileAssociations();  // the classes, which hold no types at all
    EXPECT_EQ(notifications_, 0);
}

}  // namespace
}  // namespace qs::test
