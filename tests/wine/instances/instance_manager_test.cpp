// The running-instance list with real processes: stand-ins of the product
// register and unregister as the product does, and the test process joins the
// list itself where it plays the setup program.
#include "instances/win32/instance_manager.h"

#include <gtest/gtest.h>

#include <aclapi.h>

#include <algorithm>

#include "instances/win32/list_security.h"
#include "support/shared_list.h"
#include "support/wine_test.h"

namespace qs::test {
namespace {

uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// Waits until the stand-in's record holds the message: the stand-in handles
// posted messages in its own time.
bool WaitForRecorded(const std::string& record, const RecordedMessage& expected) {
    return WaitUntil([&] {
        auto messages = ReadRecord(record);
        return std::find(messages.begin(), messages.end(), expected) != messages.end();
    });
}

class InstanceListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test starts with no process of the family running.
        ASSERT_FALSE(SharedListExists()) << "a process of an earlier test still holds the list";
    }
    ScratchFolder scratch;
};

TEST_F(InstanceListTest, FirstCopyCreatesAndInitialisesTheList) {
    ChildProcess first = StartStandIn();
    ASSERT_TRUE(first.Running());

    std::vector<uint8_t> bytes = SharedList().Bytes();
    ASSERT_EQ(bytes.size(), kListBytes);
    EXPECT_EQ(Word(bytes, 0), 1u) << "marker";
    EXPECT_EQ(Word(bytes, 4), 1u) << "count";
    EXPECT_EQ(Word(bytes, 8), first.Id());
    for (size_t offset = 12; offset < kListBytes; offset += 4) ASSERT_EQ(Word(bytes, offset), 0u);
}

TEST_F(InstanceListTest, SecondCopyIsAppendedAndAnnouncedWithoutAReset) {
    std::string record = scratch / "first.txt";
    ChildProcess first = StartStandIn({.record = record});
    SharedList list;
    // A mark in an unused slot shows that nobody initialises the list again.
    list.Poke(kListBytes - 1, 0x5A);

    ChildProcess second = StartStandIn();
    EXPECT_EQ(list.Entries(), (std::vector<uint32_t>{first.Id(), second.Id()}));
    EXPECT_EQ(list.Bytes()[kListBytes - 1], 0x5A);
    EXPECT_TRUE(WaitForRecorded(record, {WM_INSTANCE_ADDED, 0, second.Id()}));
}

TEST_F(InstanceListTest, UnregisteringTheMiddleOfThreeNotifiesTheOthers) {
    std::string recordA = scratch / "a.txt", recordC = scratch / "c.txt";
    ChildProcess a = StartStandIn({.record = recordA});
    ChildProcess b = StartStandIn();
    ChildProcess c = StartStandIn({.record = recordC});
    SharedList list;
    ASSERT_EQ(list.Entries(), (std::vector<uint32_t>{a.Id(), b.Id(), c.Id()}));

    // B closes normally and leaves the list on its way out.
    PostMessageA(COXInstanceManager::FindMainWindow(b.Id()), WM_CLOSE, 0, 0);
    ASSERT_EQ(b.Wait(), 0u);

    std::vector<uint8_t> bytes = list.Bytes();
    EXPECT_EQ(Word(bytes, 4), 2u);
    EXPECT_EQ(Word(bytes, 8), a.Id());
    EXPECT_EQ(Word(bytes, 12), c.Id());
    EXPECT_EQ(Word(bytes, 16), 0u) << "the vacated slot is cleared";
    EXPECT_TRUE(WaitForRecorded(recordA, {WM_INSTANCE_REMOVED, 0, b.Id()}));
    EXPECT_TRUE(WaitForRecorded(recordC, {WM_INSTANCE_REMOVED, 0, b.Id()}));
}

// A copy that crashed while it held the list's mutex leaves it abandoned; the
// next one to wait for it owns it all the same, and the list works on.
TEST_F(InstanceListTest, AMutexAbandonedByACrashedCopyIsTakenOver) {
    COXInstanceManager self;
    ChildProcess crashed = StartHelper({"--own", "COXInstanceManager_InstanceList_Mutex_" +
                                                     std::string(COXInstanceManager::kListName)});
    ASSERT_TRUE(crashed.Started());
    crashed.Kill();
    EXPECT_EQ(self.CountInstances(), 1);
    EXPECT_TRUE(self.RegisterProcess(4242));
    EXPECT_EQ(self.CountInstances(), 2);
    EXPECT_TRUE(self.UnregisterProcess(4242));
}

TEST_F(InstanceListTest, AFullListRefusesAndStaysUnchanged) {
    SharedList list = SharedList::Create();
    ASSERT_TRUE(list.Open());
    // IDs that no process has (Wine and Windows hand out multiples of four).
    list.Change([](InstanceTable& table) {
        table.Reset();
        for (uint32_t id = 1; id < kInstanceCapacity; ++id) table.Append(id * 4 + 1);
    });

    {
        COXInstanceManager joined;  // 999 listed: this process is the 1000th
        EXPECT_EQ(joined.CountInstances(), 1000);
        EXPECT_EQ(list.Entries().back(), GetCurrentProcessId());

        EXPECT_FALSE(joined.RegisterProcess(77));
        EXPECT_EQ(joined.CountInstances(), 1000);
        EXPECT_EQ(list.Entries().back(), GetCurrentProcessId());
    }
    EXPECT_EQ(list.Entries().size(), 999u) << "leaving took this process out again";
}

TEST_F(InstanceListTest, ACountBeyondTheTableReadsAsAFullList) {
    SharedList list = SharedList::Create();
    list.Change([](InstanceTable& table) {
        table.Reset();
        for (uint32_t id = 1; id <= kInstanceCapacity; ++id) table.Append(id * 4 + 1);
    });
    // A faulty peer wrote a count that the table cannot hold: 5000.
    list.Poke(kCountOffset, 0x88);
    list.Poke(kCountOffset + 1, 0x13);

    COXInstanceManager manager;
    EXPECT_EQ(manager.CountInstances(), 1000);
    std::vector<uint32_t> ids;
    ASSERT_TRUE(manager.CopyInstanceList(ids));
    EXPECT_EQ(ids.size(), 1000u);
    EXPECT_FALSE(manager.RegisterProcess(GetCurrentProcessId()));
}

// A SID that the process token holds: its default owner, or the logon SID.
std::vector<BYTE> TokenSid(TOKEN_INFORMATION_CLASS which) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    UniqueHandle owner(token);
    std::vector<BYTE> buffer(4096);
    DWORD size = 0;
    if (!GetTokenInformation(token, which, buffer.data(), static_cast<DWORD>(buffer.size()), &size))
        return {};
    PSID sid = nullptr;
    if (which == TokenOwner) {
        sid = reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
    } else {
        const auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buffer.data());
        for (DWORD i = 0; i < groups->GroupCount; ++i) {
            if ((groups->Groups[i].Attributes & SE_GROUP_LOGON_ID) == SE_GROUP_LOGON_ID)
                sid = groups->Groups[i].Sid;
        }
    }
    if (sid == nullptr) return {};
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    return {bytes, bytes + GetLengthSid(sid)};
}

std::vector<BYTE> SidBytes(PSID sid) {
    if (sid == nullptr || !IsValidSid(sid)) return {};
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    return {bytes, bytes + GetLengthSid(sid)};
}

// The elevated setup that makes the list's objects must leave them open to the
// product that the same user runs unelevated: to the logon session, whose SID
// both tokens hold, with all the access that creating or opening them takes,
// and to nobody else. (The integrity label is not kept by this Wine; the
// descriptor that carries it is looked at instead.)
TEST_F(InstanceListTest, ObjectsMadeHereAreOpenToTheLogonSessionAlone) {
    const std::vector<BYTE> logonSid = TokenSid(TokenGroups);
    ASSERT_FALSE(logonSid.empty());
    COXInstanceManager manager;  // the first of the family makes the objects
    const std::string name = COXInstanceManager::kListName;
    struct Case {
        std::string object;
        ACCESS_MASK access;
        bool mapping;
    };
    const Case cases[] = {
        {"COXInstanceManager_InstanceList_Mutex_" + name, MUTEX_ALL_ACCESS, false},
        {"COXInstanceManager_Additional_Mutex_" + name, MUTEX_ALL_ACCESS, false},
        {"COXInstanceManager_FileMap_" + name, FILE_MAP_ALL_ACCESS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        UniqueHandle object(c.mapping ? OpenFileMappingA(READ_CONTROL, FALSE, c.object.c_str())
                                      : OpenMutexA(READ_CONTROL, FALSE, c.object.c_str()));
        ASSERT_TRUE(object);
        PSID owner = nullptr;
        ACL* dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_EQ(GetSecurityInfo(object.Get(), SE_KERNEL_OBJECT,
                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                  nullptr, &dacl, nullptr, &descriptor),
                  static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(SidBytes(owner), TokenSid(TokenOwner));
        ASSERT_NE(dacl, nullptr) << "made with default security";
        ASSERT_EQ(dacl->AceCount, 1);
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, 0, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->Mask, c.access);
        EXPECT_EQ(SidBytes(&ace->SidStart), logonSid);
        LocalFree(descriptor);
    }

    ListObjectSecurity security(MUTEX_ALL_ACCESS);
    ASSERT_NE(security.Attributes(), nullptr);
    BOOL present = FALSE, defaulted = FALSE;
    ACL* sacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorSacl(security.Attributes()->lpSecurityDescriptor, &present,
                                          &sacl, &defaulted));
    ASSERT_TRUE(present && sacl != nullptr && sacl->AceCount == 1);
    SYSTEM_MANDATORY_LABEL_ACE* label = nullptr;
    ASSERT_TRUE(GetAce(sacl, 0, reinterpret_cast<void**>(&label)));
    EXPECT_EQ(label->Header.AceType, SYSTEM_MANDATORY_LABEL_ACE_TYPE);
    EXPECT_EQ(label->Mask, static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP));
    BYTE medium[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof medium;
    ASSERT_TRUE(CreateWellKnownSid(WinMediumLabelSid, nullptr, medium, &size));
    EXPECT_EQ(SidBytes(&label->SidStart), SidBytes(medium));
}

// CloseRunningCopies as start-up calls it: `others` copies were counted, and the
// list is walked that far, passing over this process.
class CloseRunningCopiesTest : public InstanceListTest {
  protected:
    ChildProcess StartRecordedCopy(const std::string& name) {
        // Each copy ignores the close request, so termination is what ends it.
        return StartStandIn({.record = scratch / name, .ignoreClose = true});
    }
};

TEST_F(CloseRunningCopiesTest, ClosesAndTerminatesTheCopiesBeforeThisProcess) {
    ChildProcess p1 = StartRecordedCopy("p1.txt");
    ChildProcess p2 = StartRecordedCopy("p2.txt");
    COXInstanceManager self;  // [P1, P2, own]
    ASSERT_EQ(self.CountInstances(), 3);

    self.CloseRunningCopies(self.CountInstances() - 1);

    // The copies ignore the close request: exit code 0 is the termination.
    EXPECT_EQ(p1.Wait(), 0u);
    EXPECT_EQ(p2.Wait(), 0u);
}

TEST_F(CloseRunningCopiesTest, OwnEntryCountsTowardsTheEntriesWalked) {
    ChildProcess p1 = StartRecordedCopy("p1.txt");
    COXInstanceManager self;
    ChildProcess p2 = StartRecordedCopy("p2.txt");  // [P1, own, P2]

    self.CloseRunningCopies(2);

    EXPECT_EQ(p1.Wait(), 0u);
    EXPECT_TRUE(p2.Running()) << "the walk stopped after two entries";
    for (const RecordedMessage& m : ReadRecord(scratch / "p2.txt")) EXPECT_NE(m.message, WM_CLOSE);
}

// Without a main window there is nobody to ask; the copy is terminated all the
// same.
TEST_F(CloseRunningCopiesTest, TerminatesACopyWithoutAMainWindow) {
    ChildProcess untitled = StartStandIn({.ignoreClose = true, .title = "Untitled"});
    ASSERT_EQ(COXInstanceManager::FindMainWindow(untitled.Id()), nullptr);
    COXInstanceManager self;
    self.CloseRunningCopies(1);
    EXPECT_EQ(untitled.Wait(), 0u);
}

TEST_F(CloseRunningCopiesTest, AFetchedListShorterThanCountedStopsAtItsEnd) {
    ChildProcess p1 = StartRecordedCopy("p1.txt");
    COXInstanceManager self;
    self.CloseRunningCopies(5);
    EXPECT_EQ(p1.Wait(), 0u);
}

// A program of another maker whose window looks like the product's, listed
// under an ID that the system gave it after a copy of the product had ended, is
// sent nothing and left running.
TEST_F(CloseRunningCopiesTest, SendsNothingToAListedProgramOfAnotherMaker) {
    StandInOptions lookalike = {.program = BuildPath("fixtures/foreign/Qshot6.exe"),
                                .record = scratch / "foreign.txt",
                                .ignoreClose = true};
    ChildProcess foreign = StartStandIn(lookalike);  // it joins the list as the product does
    ChildProcess p1 = StartRecordedCopy("p1.txt");
    COXInstanceManager self;  // [foreign, P1, own]

    self.CloseRunningCopies(2);

    EXPECT_EQ(p1.Wait(), 0u);
    // Posted after anything the walk sent, so recorded after it.
    const RecordedMessage marker = {WM_INSTANCE_ADDED, 0, 0x5EED};
    PostMessageA(COXInstanceManager::FindMainWindow(foreign.Id()), marker.message, 0,
                 static_cast<LPARAM>(marker.lParam));
    ASSERT_TRUE(WaitForRecorded(scratch / "foreign.txt", marker));
    for (const RecordedMessage& m : ReadRecord(scratch / "foreign.txt"))
        EXPECT_NE(m.message, static_cast<UINT>(WM_CLOSE));
    EXPECT_TRUE(foreign.Running());
}

// The maker is read from every translation that the version information lists,
// and from the common ones when it lists none that holds it.
TEST_F(CloseRunningCopiesTest, RecognisesTheProductWhateverTranslationsItLists) {
    for (const char* folder : {"listed-german", "listed-none"}) {
        SCOPED_TRACE(folder);
        ChildProcess copy =
            StartStandIn({.program = BuildPath(std::string("fixtures/") + folder + "/Qshot6.exe"),
                          .ignoreClose = true});
        COXInstanceManager self;  // [copy, own]
        self.CloseRunningCopies(1);
        EXPECT_EQ(copy.Wait(), 0u) << "terminated";
    }
}

TEST(FindMainWindow, TakesTheFirstUnownedNonToolWindowNamedQuillshot) {
    ChildProcess named = StartStandIn({.title = "Quillshot"});
    ChildProcess prefixed = StartStandIn({.title = "My Quillshot"});
    ChildProcess lower = StartStandIn({.title = "quillshot 6"});
    EXPECT_NE(COXInstanceManager::FindMainWindow(named.Id()), nullptr);
    EXPECT_EQ(COXInstanceManager::FindMainWindow(prefixed.Id()), nullptr);
    EXPECT_EQ(COXInstanceManager::FindMainWindow(lower.Id()), nullptr);
}

TEST(FindMainWindow, PassesOverOwnedAndToolWindows) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "FindMainWindowTest";
    RegisterClassA(&windowClass);
    auto make = [&](DWORD exStyle, HWND owner) {
        return CreateWindowExA(exStyle, windowClass.lpszClassName, "Quillshot 6", WS_POPUP, 0, 0,
                               10, 10, owner, nullptr, windowClass.hInstance, nullptr);
    };
    HWND plain = make(0, nullptr);
    HWND tool = make(WS_EX_TOOLWINDOW, nullptr);
    HWND owned = make(0, plain);
    ASSERT_TRUE(plain && tool && owned);

    EXPECT_EQ(COXInstanceManager::FindMainWindow(GetCurrentProcessId()), plain);
    DestroyWindow(plain);  // destroys the owned window with it
    EXPECT_EQ(COXInstanceManager::FindMainWindow(GetCurrentProcessId()), nullptr)
        << "only a tool window is left";
    DestroyWindow(tool);
}

}  // namespace
}  // namespace qs::test
