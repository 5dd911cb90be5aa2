// The effects that reach beyond this process and its files and keys: the
// questions put to a person, the shell's own dialogs, the pages and programs
// handed to the system, the shell's notifications, and whether a person can see
// the program's windows at all. A test process cannot let
// them happen (nobody answers a message box there, and nothing may be opened
// on the machine that runs the tests), so a test replaces the ones it watches,
// once, for as long as one object lives. Every other effect stays real: files,
// the registry (sandboxed by the tests), processes, windows and shared memory.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <functional>
#include <optional>
#include <string>

#include "base/core/program_start.h"

namespace qs {

// A message box as the program would show it.
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    UINT type = 0;         // MB_ buttons, icon and default button
    HWND owner = nullptr;  // the window it is modal to; none for start-up's own
};

// What a test puts in place of the real effect. An empty member, and a null
// classes root, keep the real one.
struct Effects {
    // Every message box of the program; returns the button pressed.
    std::function<int(const MessageBoxRequest&)> messageBox;
    // The shell's folder browser (SHBrowseForFolderA).
    std::function<PIDLIST_ABSOLUTE(BROWSEINFOA*)> browseForFolder;
    // The folder that setup runs from: the package folder.
    std::function<std::string()> sourceFolder;
    // The install procedure: the upgrade clean-up, the script, the uninstall
    // log, the shortcuts and the registration. Returns its count of failures.
    std::function<int()> installProduct;
    // The setup wizard; true when it was finished.
    std::function<bool()> runWizard;
    // A page opened, and a program started, with the way the real effect
    // would take; true when the system took it.
    std::function<bool(const std::string& address, LaunchRoute route)> openAddress;
    std::function<bool(const ProgramStart& start, LaunchRoute route)> startProgram;
    // The shell told that file associations changed.
    std::function<void()> notifyAssociationsChanged;
    // Whether this process's window station is visible: false for a service's
    // or a SYSTEM agent's, whose windows no person sees.
    std::function<bool()> windowStationVisible;
    // How long a silent run waits for another installation or removal (the
    // installation lock, a log in use): a test cannot wait ten minutes.
    std::optional<DWORD> silentLockWaitMs;
    // The key used as HKEY_CLASSES_ROOT. Wine does not redirect
    // HKEY_CLASSES_ROOT opened through the 32-bit view with
    // RegOverridePredefKey: such keys reach the real
    // HKLM\Software\Classes\Wow6432Node, so a test names a key of its sandbox.
    HKEY classesRoot = nullptr;
};

// The effects in force: all real, unless a test has replaced some.
const Effects& CurrentEffects();

// Replaces the effects for its lifetime; the real ones come back with its end.
// One at a time.
class EffectsForTesting {
  public:
    explicit EffectsForTesting(Effects effects);
    ~EffectsForTesting();
    EffectsForTesting(const EffectsForTesting&) = delete;
    EffectsForTesting& operator=(const EffectsForTesting&) = delete;
};

}  // namespace qs
