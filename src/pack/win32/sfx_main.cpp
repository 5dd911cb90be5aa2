// The single-file package: unpacks the package that is appended to this
// program into a fresh folder of its own in the temporary folder, starts setup
// from there with this program's arguments, and returns setup's exit status.
// The folder goes afterwards, at the next restart for what cannot go at once.
//
// Exit status: setup's; 1 when this file is damaged or cut short (nothing is
// unpacked or started then, as setup ends with 1 for a damaged package); 2 when
// the package cannot be unpacked (no room, no temporary folder) or setup cannot
// be started. A quiet run ("-quiet", or a window station that no person sees)
// shows no message for these: it only ends with its status.
#include <windows.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "base/core/exit_status.h"
#include "base/core/paths.h"
#include "base/core/startup_args.h"
#include "base/core/product_files.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/code_pages.h"
#include "base/win32/command_line.h"
#include "base/core/string_ids.h"
#include "base/win32/handles.h"
#include "base/win32/module_path.h"
#include "base/win32/private_folder.h"
#include "base/win32/restart_operations.h"
#include "base/win32/system_library.h"
#include "base/win32/window_station.h"
#include "pack/core/sfx_layout.h"
#include "pack/win32/folder_removal.h"
#include "pack/win32/sfx_unpack.h"
#include "ui/win32/message_box.h"
#include "ui/win32/string_table.h"
#include "uninstall/core/removal_command.h"

namespace qs {
namespace {

constexpr int kDamaged = kExitDamagedPackage;
constexpr int kNotUnpacked = kExitNotUnpacked;

// The folder's name begins with it (sfxXXXX.tmp), as the uninstaller's copy's
// begins with "uni".
constexpr std::string_view kUnpackPrefix = "sfx";
// Setup finds the single file, and the settings files beside it, by this name.
constexpr char kPackageVariable[] = "sfxname";
// Setup learns by this name that the folder it runs from goes after the run,
// so that it may move the files it would copy from there.
constexpr char kUnpackedVariable[] = "sfxunpacked";
constexpr int kFolderWaits = 20;
constexpr DWORD kFolderWaitMs = 100;

// Before anything else loads a DLL, the program's own folder leaves the search:
// this file runs from download folders, as setup does.
const bool g_dllSearchRestricted = (RestrictDllSearchToSystemFolder(), true);

// The full path of a name from the command line, both in UTF-8; empty when
// the system cannot make one that fits a path buffer.
std::string FullPathInUtf8(const std::string& name) {
    const std::optional<std::wstring> wide = WideExactly(name, CP_UTF8);
    if (!wide || wide->empty()) return {};
    wchar_t full[kMaxPathLength + 2] = {};
    const DWORD length = GetFullPathNameW(wide->c_str(), std::size(full), full, nullptr);
    if (length == 0 || length >= std::size(full)) return {};
    const std::optional<std::string> path = NarrowExactly(std::wstring_view(full, length), CP_UTF8);
    return path && FitsPathBuffer(*path, LeadBytes::Utf8()) ? *path : std::string();
}

// Why the single file ends without setup's own status: its exit status and
// the message that tells the user (none when setup ran).
struct Refusal {
    int status = 0;
    UINT text = 0;
    std::string folder;  // what the message names
};

int Refuse(const Refusal& refusal) {
    std::string message = LoadResString(refusal.text);
    size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, refusal.folder);
    (void)ShowSystemMessageBox(message, LoadResString(IDS_SETUP_CAPTION), MB_OK | MB_ICONSTOP);
    return refusal.status;
}

// Unpacks the package and runs setup, whose exit status goes into `status`;
// the folder is removed by the caller. What stopped it otherwise.
std::optional<Refusal> UnpackAndRunSetup(HANDLE self, const SfxPayload& payload,
                                         const std::string& selfPath, const std::string& folder,
                                         int& status) {
    switch (UnpackCabinet(self, payload, folder)) {
        case UnpackResult::Unpacked:
            break;
        case UnpackResult::Damaged:
            return Refusal{kDamaged, IDS_DAMAGED_SETUP};
        case UnpackResult::CannotWrite:
            return Refusal{kNotUnpacked, IDS_SFX_UNPACK_FAILED, folder};
        case UnpackResult::PathTooLong:
            return Refusal{kNotUnpacked, IDS_SFX_PATH_TOO_LONG, folder};
    }
    const std::string setup = JoinPath(folder, kSetupExeName);
    const DWORD attributes = GetFileAttributesA(setup.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Refusal{kDamaged, IDS_DAMAGED_SETUP};

    (void)SetEnvironmentVariableA(kPackageVariable, selfPath.c_str());
    (void)SetEnvironmentVariableA(kUnpackedVariable, folder.c_str());
    // Setup gets this file's arguments as they were given, whatever their
    // characters: they are split off in UTF-8, which holds every one.
    std::string commandLine = QuoteArgument(setup);
    const std::optional<std::string> given = NarrowExactly(GetCommandLineW(), CP_UTF8);
    const std::optional<std::wstring> program = WideExactly(setup, CP_ACP);
    const std::optional<std::wstring> current = WideExactly(folder, CP_ACP);
    std::optional<std::wstring> wideCommandLine = WideExactly(commandLine, CP_ACP);
    if (!given || !program || !current || !wideCommandLine)
        return Refusal{kNotUnpacked, IDS_SFX_START_FAILED, folder};
    // Setup runs in the package's folder: a relative log or installation
    // folder is made full from this program's folder first.
    std::string arguments(ArgumentsOf(*given));
    if (const std::optional<std::vector<std::string>> resolved =
            ArgumentsWithFullPaths(Utf8Arguments(), FullPathInUtf8))
        arguments = JoinArguments(*resolved);
    if (!arguments.empty()) {
        const std::optional<std::wstring> wideArguments = WideExactly(arguments, CP_UTF8);
        if (!wideArguments) return Refusal{kNotUnpacked, IDS_SFX_START_FAILED, folder};
        *wideCommandLine += L" " + *wideArguments;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created = {};
    // Setup runs in its package folder, as when it is started from one: the
    // wizard reads agreement.txt from its current folder.
    if (!CreateProcessW(program->c_str(), wideCommandLine->data(), nullptr, nullptr, FALSE, 0,
                        nullptr, current->c_str(), &startup, &created)) {
        return Refusal{kNotUnpacked, IDS_SFX_START_FAILED, folder};
    }
    UniqueHandle thread(created.hThread);
    UniqueHandle process(created.hProcess);
    DWORD exit = kNotUnpacked;
    if (WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.Get(), &exit)) {
        exit = kNotUnpacked;
    }
    status = static_cast<int>(exit);
    return std::nullopt;
}

// Removes the unpacked folder. A program that setup started may keep it as its
// current folder a moment after setup has ended: it goes now if it can within
// a short wait, else at the next restart.
void RemoveUnpacked(const std::string& folder) {
    RemoveFolderTree(folder);
    for (int wait = 0;
         wait < kFolderWaits && GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
         ++wait) {
        Sleep(kFolderWaitMs);
        (void)RemoveDirectoryA(folder.c_str());
    }
    // Gone: the restart has nothing left to delete.
    if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        CancelDeletionAtRestart(folder);
}

int Run() {
    // Nobody to tell about a damaged file or a full disk: the status says it.
    SetNobodyToAnswer(RunsQuietly(Arguments(__argv, __argv + __argc), WindowStationVisible()));
    const std::string selfPath = GetModulePath();
    // Shared for reading only: nobody changes the file between its check and
    // its unpacking.
    UniqueFile self(CreateFileA(selfPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!self || !FitsPathBuffer(selfPath))
        return Refuse({kNotUnpacked, IDS_SFX_START_FAILED, selfPath});
    std::optional<SfxPayload> payload = VerifiedPayload(self.Get());
    if (!payload) return Refuse({kDamaged, IDS_DAMAGED_SETUP});

    const std::string folder = NewPrivateFolder(kUnpackPrefix);
    if (folder.empty()) return Refuse({kNotUnpacked, IDS_SFX_UNPACK_FAILED, GetTemporaryFolder()});
    // Scheduled before anything is unpacked: a single file that is killed
    // leaves a folder that the next restart takes away once it is empty.
    (void)DeleteAtRestart(folder);
    int status = kNotUnpacked;
    const std::optional<Refusal> refusal =
        UnpackAndRunSetup(self.Get(), *payload, selfPath, folder, status);
    // What was unpacked goes before any message is shown, whatever stopped it:
    // the message may wait for the user, or never be answered.
    RemoveUnpacked(folder);
    return refusal ? Refuse(*refusal) : status;
}

}  // namespace
}  // namespace qs

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return qs::Run();
}
