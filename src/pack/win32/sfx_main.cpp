// The single-file package: unpacks the package that is appended to this
// program into a fresh folder of its own in the temporary folder, starts setup
// from there with this program's arguments, and returns setup's exit status.
// The folder goes afterwards, at the next restart for what cannot go at once.
//
// Exit status: setup's; 1 when this file is damaged or cut short (nothing is
// unpacked or started then, as setup ends with 1 for a damaged package); 2 when
// the package cannot be unpacked (no room, no temporary folder) or setup cannot
// be started.
#include <windows.h>

#include <string>

#include "base/core/paths.h"
#include "base/core/product_files.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/code_pages.h"
#include "base/core/string_ids.h"
#include "base/win32/handles.h"
#include "base/win32/module_path.h"
#include "base/win32/private_folder.h"
#include "base/win32/system_library.h"
#include "pack/core/sfx_layout.h"
#include "pack/win32/folder_removal.h"
#include "pack/win32/sfx_unpack.h"
#include "ui/win32/message_box.h"
#include "ui/win32/string_table.h"
#include "uninstall/core/removal_command.h"

namespace qs {
namespace {

constexpr int kDamaged = 1;
constexpr int kNotUnpacked = 2;

// The folder's name begins with it (sfxXXXX.tmp), as the uninstaller's copy's
// begins with "uni".
constexpr std::string_view kUnpackPrefix = "sfx";
// Setup finds the single file, and the settings files beside it, by this name.
constexpr char kPackageVariable[] = "sfxname";
constexpr int kFolderWaits = 20;
constexpr DWORD kFolderWaitMs = 100;

// Before anything else loads a DLL, the program's own folder leaves the search:
// this file runs from download folders, as setup does.
const bool g_dllSearchRestricted = (RestrictDllSearchToSystemFolder(), true);

int Refuse(int status, UINT text, const std::string& folder = {}) {
    std::string message = LoadResString(text);
    size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, folder);
    (void)ShowSystemMessageBox(message, LoadResString(IDS_SETUP_CAPTION), MB_OK | MB_ICONSTOP);
    return status;
}

// Unpacks the package and runs setup; the folder is removed by the caller.
int UnpackAndRunSetup(HANDLE self, const SfxPayload& payload, const std::string& selfPath,
                      const std::string& folder) {
    switch (UnpackCabinet(self, payload, folder)) {
        case UnpackResult::Unpacked:
            break;
        case UnpackResult::Damaged:
            return Refuse(kDamaged, IDS_DAMAGED_SETUP);
        case UnpackResult::CannotWrite:
            return Refuse(kNotUnpacked, IDS_SFX_UNPACK_FAILED, folder);
    }
    const std::string setup = JoinPath(folder, kSetupExeName);
    const DWORD attributes = GetFileAttributesA(setup.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Refuse(kDamaged, IDS_DAMAGED_SETUP);

    (void)SetEnvironmentVariableA(kPackageVariable, selfPath.c_str());
    // Setup gets this file's arguments as they were given, whatever their
    // characters: they are split off in UTF-8, which holds every one.
    std::string commandLine = QuoteArgument(setup);
    const std::optional<std::string> given = NarrowExactly(GetCommandLineW(), CP_UTF8);
    const std::optional<std::wstring> program = WideExactly(setup, CP_ACP);
    const std::optional<std::wstring> current = WideExactly(folder, CP_ACP);
    std::optional<std::wstring> wideCommandLine = WideExactly(commandLine, CP_ACP);
    if (!given || !program || !current || !wideCommandLine)
        return Refuse(kNotUnpacked, IDS_SFX_START_FAILED, folder);
    const std::string_view arguments = ArgumentsOf(*given);
    if (!arguments.empty()) {
        const std::optional<std::wstring> wideArguments = WideExactly(arguments, CP_UTF8);
        if (!wideArguments) return Refuse(kNotUnpacked, IDS_SFX_START_FAILED, folder);
        *wideCommandLine += L" " + *wideArguments;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created = {};
    // Setup runs in its package folder, as when it is started from one: the
    // wizard reads agreement.txt from its current folder.
    if (!CreateProcessW(program->c_str(), wideCommandLine->data(), nullptr, nullptr, FALSE, 0,
                        nullptr, current->c_str(), &startup, &created)) {
        return Refuse(kNotUnpacked, IDS_SFX_START_FAILED, folder);
    }
    UniqueHandle thread(created.hThread);
    UniqueHandle process(created.hProcess);
    DWORD status = kNotUnpacked;
    if (WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.Get(), &status)) {
        status = kNotUnpacked;
    }
    return static_cast<int>(status);
}

int Run() {
    const std::string selfPath = GetModulePath();
    // Shared for reading only: nobody changes the file between its check and
    // its unpacking.
    UniqueFile self(CreateFileA(selfPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!self || !FitsPathBuffer(selfPath))
        return Refuse(kNotUnpacked, IDS_SFX_START_FAILED, selfPath);
    std::optional<SfxPayload> payload = VerifiedPayload(self.Get());
    if (!payload) return Refuse(kDamaged, IDS_DAMAGED_SETUP);

    const std::string folder = NewPrivateFolder(kUnpackPrefix);
    if (folder.empty()) return Refuse(kNotUnpacked, IDS_SFX_UNPACK_FAILED, GetTemporaryFolder());
    const int status = UnpackAndRunSetup(self.Get(), *payload, selfPath, folder);
    RemoveFolderTree(folder);
    // A program that setup started may keep the folder as its current folder a
    // moment after setup has ended; the folder is scheduled for the restart
    // already, and goes now if it can within a short wait.
    for (int wait = 0;
         wait < kFolderWaits && GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
         ++wait) {
        Sleep(kFolderWaitMs);
        (void)RemoveDirectoryA(folder.c_str());
    }
    return status;
}

}  // namespace
}  // namespace qs

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return qs::Run();
}
