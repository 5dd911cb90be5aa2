// What the removal takes back from the system's queue of delayed moves, in the
// prefix's real queue: only what would put a file again at a name of the
// removed installation, however the uninstaller's path spells the folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/restart_queue.h"
#include "base/win32/restart_operations.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kValue[] = L"PendingFileRenameOperations";

// The queue's value as it stands (empty when there is none), and the value set
// back as it was when the object goes.
class QueueValue {
  public:
    QueueValue() : saved_(Read()) {}
    ~QueueValue() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != 0) return;
        if (saved_.empty()) {
            RegDeleteValueW(key, kValue);
        } else {
            RegSetValueExW(key, kValue, 0, REG_MULTI_SZ,
                           reinterpret_cast<const BYTE*>(saved_.data()),
                           static_cast<DWORD>(saved_.size() * sizeof(wchar_t)));
        }
        RegCloseKey(key);
    }
    static std::wstring Read() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key) != 0)
            return {};
        DWORD size = 0;
        std::wstring value;
        if (RegQueryValueExW(key, kValue, nullptr, nullptr, nullptr, &size) == 0) {
            value.resize(size / sizeof(wchar_t));
            RegQueryValueExW(key, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()),
                             &size);
        }
        RegCloseKey(key);
        return value;
    }
    const std::wstring& Saved() const { return saved_; }

  private:
    std::wstring saved_;
};

std::vector<QueuedOperation> Operations(const std::wstring& value) {
    return ReadQueuedOperations(value).value_or(std::vector<QueuedOperation>{});
}

std::wstring Queued(const std::string& path) {
    return L"\\??\\" + std::wstring(path.begin(), path.end());
}

TEST(RemovalQueue, TakesBackOnlyWhatWouldPutAFileAgainAtANameOfTheInstallation) {
    ScratchFolder scratch;
    const std::string folder = scratch / "Quillshot 6";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder + "\\QshStage.tmp").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder + "\\OtherApp").c_str(), nullptr));
    // The uninstaller's path names the folder through a link to it; setup
    // queued by the folder's own name.
    const std::string spelled = scratch / "Link to Quillshot 6";
    PlantedLink link(spelled, folder);
    ASSERT_TRUE(link.Planted());
    for (const char* name : {"held.dll", "readme.txt.new", "x.dll.old", "QshStage.tmp\\copy.tmp",
                             "OtherApp\\o.dll.new", "notes.txt.new"}) {
        WriteFile(folder + "\\" + name, "x");
    }

    QueueValue queue;
    const auto in = [&folder](const char* name) { return folder + "\\" + name; };
    // What waits: the removal's own deletion of a file in use; a .new for a
    // file the log lists; a library's way back; a copy into the staging
    // folder; another program's replacement in a folder of its own inside
    // the installation folder; a .new for a file no log lists.
    ASSERT_TRUE(MoveFileExA(in("held.dll").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    ASSERT_TRUE(MoveFileExA(in("readme.txt.new").c_str(), in("readme.txt").c_str(),
                            MOVEFILE_DELAY_UNTIL_REBOOT));
    ASSERT_TRUE(MoveFileExA(in("x.dll.old").c_str(), in("x.dll").c_str(),
                            MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
    ASSERT_TRUE(MoveFileExA(in("QshStage.tmp\\copy.tmp").c_str(), in("QshStage.tmp\\y.dll").c_str(),
                            MOVEFILE_DELAY_UNTIL_REBOOT));
    ASSERT_TRUE(MoveFileExA(in("OtherApp\\o.dll.new").c_str(), in("OtherApp\\o.dll").c_str(),
                            MOVEFILE_DELAY_UNTIL_REBOOT));
    ASSERT_TRUE(MoveFileExA(in("notes.txt.new").c_str(), in("notes.txt").c_str(),
                            MOVEFILE_DELAY_UNTIL_REBOOT));

    // The files the removal found or looked for, as its own path spells them.
    CancelReplacementsOf(spelled + "\\", {spelled + "\\held.dll", spelled + "\\readme.txt",
                                          spelled + "\\x.dll", spelled + "\\Qshot6.exe"});

    std::vector<QueuedOperation> expected = Operations(queue.Saved());
    expected.push_back({Queued(in("held.dll")), L""});
    expected.push_back({Queued(in("OtherApp\\o.dll.new")), Queued(in("OtherApp\\o.dll"))});
    expected.push_back({Queued(in("notes.txt.new")), Queued(in("notes.txt"))});
    EXPECT_EQ(Operations(QueueValue::Read()), expected);
    // The files that were to take the names are gone, the others' are not.
    EXPECT_EQ(ListFolder(folder, true),
              (std::vector<std::string>{"OtherApp", "OtherApp\\o.dll.new", "QshStage.tmp",
                                        "held.dll", "notes.txt.new"}));
}

}  // namespace
}  // namespace qs::test
