#include "install/win32/install_product.h"

#include <windows.h>

#include <set>
#include <thread>

#include "base/core/maker_site.h"
#include "base/core/product_files.h"
#include "base/core/string_ids.h"
#include "base/core/text.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/effects.h"
#include "base/win32/file_attributes.h"
#include "base/win32/file_entry.h"
#include "base/win32/handles.h"
#include "base/win32/registry.h"
#include "base/win32/setup_globals.h"
#include "base/win32/wow64.h"
#include "diagnostics/core/run_report.h"
#include "diagnostics/win32/diagnostic_log.h"
#include "install/core/installation_report.h"
#include "install/core/movable_sources.h"
#include "install/core/placement_rules.h"
#include "install/core/registration.h"
#include "install/core/script_steps.h"
#include "install/win32/file_placement.h"
#include "install/win32/install_script.h"
#include "install/win32/shortcuts.h"
#include "install/win32/uninstall_log_writer.h"
#include "log/win32/log_file.h"
#include "ui/win32/string_table.h"
#include "uninstall/win32/log_replay.h"

namespace qs {
namespace {

// The system's text for an outcome's error, when there is one to tell.
std::string ReasonFor(const PlacementOutcome& outcome) {
    const bool told = outcome.IsFailure() || outcome.result == PlacementResult::kAtRestart;
    return told && outcome.error != 0 ? SystemErrorText(outcome.error) : std::string();
}

// Every placement's outcome: one that waits for the restart makes the
// installation complete only then, and the log tells each.
void Observe(const PlacementOutcome& outcome) {
    if (outcome.result == PlacementResult::kAtRestart) g_setup.restartNeeded = true;
    DiagnosticLog& log = TheDiagnosticLog();
    if (log.IsOpen()) log.Write(PlacementLine(outcome, ReasonFor(outcome)));
}

// What the previous installation in this folder recorded goes first: its
// shortcuts and program group, and the files that the new script drops.
void CleanUpBeforeUpgrade(const std::string& script) {
    DiagnosticLog& log = TheDiagnosticLog();
    RemovalOptions options;
    if (log.IsOpen()) {
        log.Write("Before the upgrade, what the earlier installation recorded goes:");
        options.observer = [&log](const RemovalOutcome& outcome) {
            log.Write("  " + RemovalLine(outcome, outcome.error != 0
                                                      ? SystemErrorText(outcome.error)
                                                      : std::string()));
        };
    }
    ReplayLinksAndFolders(JoinPath(g_setup.installFolder, kOldUninstallLogName), options);
    ReplayLinksAndFolders(JoinPath(g_setup.installFolder, kUninstallLogName), options);
    ReplayFileRemoval(script, g_setup.installFolder, FileLines::kDeletedBeforeUpgrade, options);
}

// The value of an environment variable; empty when it is not set.
std::string EnvironmentValue(const char* name) {
    std::string value(GetEnvironmentVariableA(name, nullptr, 0), '\0');
    const DWORD length =
        GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

// Settings files that lie beside a self-extracting package ("sfxname" names it)
// are carried into the installation.
void CarryOverSettings(FilePlacer& placer) {
    std::string folder = GetParentFolder(EnvironmentValue("sfxname"));
    if (folder.empty()) return;
    for (const char* name : kCarriedSettingsFiles) {
        // One that is not there is simply not carried over, nor one that is no
        // plain file: the folder is a download folder, and a link (or a hard
        // link) there would have setup, with its rights, copy someone else's
        // file into the installation, where everyone can read it. Held open,
        // shared for reading only, until it is placed: nothing else can take
        // its name meanwhile.
        OpenedEntry settings(JoinPath(folder, name), GENERIC_READ, FILE_SHARE_READ);
        if (!settings || !settings.IsPlainFile()) continue;
        TheDiagnosticLog().Write(
            std::string("Settings carried over from beside the single file: ") + name);
        (void)placer.PlaceFile(name, folder, placer.InstallFolder());
    }
}

// The full path as the system spells it, long names and all; empty when it
// cannot be had.
std::string SystemSpelling(const std::string& path) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return {};
    char spelled[MAX_PATH];
    const DWORD longLength = GetLongPathNameA(full, spelled, MAX_PATH);
    if (longLength == 0 || longLength >= MAX_PATH) return {};
    return FolderWithSeparator(std::string_view(spelled, longLength), AnsiLeadBytes());
}

// The single file's stub names the folder it unpacked the package into and
// deletes afterwards ("sfxunpacked"). Run from there, setup moves the files that
// the script uses once instead of copying them: the stub would delete them
// right after. A package folder started directly is copied from, as always.
void MoveFromUnpackedFolder(FilePlacer& placer, const std::string& script) {
    const std::string unpacked = EnvironmentValue("sfxunpacked");
    if (unpacked.empty()) return;
    const std::string folder = SystemSpelling(unpacked);
    if (folder.empty() ||
        !EqualsIgnoreCase(folder, SystemSpelling(placer.SourceFolder()), AnsiLeadBytes()))
        return;
    MovableSources sources(IsWow64(g_setup), AnsiLeadBytes());
    LogFileReader lines(script);
    while (std::optional<std::string> line = lines.Next()) sources.Take(*line);
    placer.MoveSourcesThatMay(std::move(sources));
    TheDiagnosticLog().Write("The package folder goes after the run: files used once are moved");
}

// Whether the uninstaller can remove this installation: it is in the folder,
// and so is the whole uninstall log, the one written ahead or the final one,
// each of which names everything placed. A file under either name is whole,
// since neither a copy nor the log's writing that fails ever leaves a part of
// a file.
Removal RemovalOf(bool logWhole) {
    const DWORD uninstaller =
        GetFileAttributesA(JoinPath(g_setup.installFolder, kUninstallerName).c_str());
    const bool uninstallerThere = Exists(uninstaller) && !IsFolder(uninstaller);
    return logWhole && uninstallerThere ? Removal::kPossible : Removal::kImpossible;
}

// The bytes of the files right in a folder, not in its sub-folders.
uint64_t BytesOfFilesIn(const std::string& folder) {
    uint64_t bytes = 0;
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA(JoinPath(folder, "*").c_str(), &entry));
    if (!search) return 0;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            bytes += (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    } while (FindNextFileA(search.Get(), &entry));
    return bytes;
}

// The installation's bytes: the files in the installation folder and in each
// folder that the script makes there, and nothing else, so that an
// installation into a drive's root, or into a folder it shares with others,
// counts its own files and does not walk the whole drive.
uint64_t InstallationBytes(const std::string& script) {
    uint64_t bytes = BytesOfFilesIn(g_setup.installFolder);
    std::set<std::string> counted;
    LogFileReader lines(script);
    while (std::optional<std::string> line = lines.Next()) {
        const ScriptStep step = PlanScriptLine(*line, true, AnsiLeadBytes());
        if (step.action != ScriptAction::MakeDir) continue;
        const std::string folder = JoinPath(g_setup.installFolder, step.source);
        // A folder named twice (once more after its sub-folders) counts once.
        if (counted.insert(AsciiLower(folder, AnsiLeadBytes())).second)
            bytes += BytesOfFilesIn(folder);
    }
    return bytes;
}

InstalledFacts FactsOfInstallation(const std::string& script) {
    SYSTEMTIME today;
    GetLocalTime(&today);
    return {InstallDateText(today.wYear, today.wMonth, today.wDay),
            EstimatedSizeOf(InstallationBytes(script))};
}

void WriteEntry(const RegistryEntry& entry) {
    const char* name = *entry.name ? entry.name : nullptr;
    const bool written =
        std::holds_alternative<uint32_t>(entry.data)
            ? WriteRegDword(HKEY_LOCAL_MACHINE, entry.key, name, std::get<uint32_t>(entry.data))
            : WriteRegString(HKEY_LOCAL_MACHINE, entry.key, name,
                             std::get<std::string>(entry.data));
    const DWORD error = written ? 0 : GetLastError();
    if (!written) {
        g_setup.failures.Note(std::string("HKEY_LOCAL_MACHINE\\") + entry.key + "\\" + entry.name,
                              error);
    }
    DiagnosticLog& log = TheDiagnosticLog();
    if (log.IsOpen())
        log.Write(RegistryLine(entry, written, written ? "" : SystemErrorText(error), error));
}

void Register(Removal removal, const std::string& script) {
    if (removal == Removal::kImpossible) {
        TheDiagnosticLog().Write(
            "No Add/Remove Programs entry: the uninstaller or the whole uninstall log is "
            "not in the installation folder");
    }
    for (const RegistryEntry& entry :
         RegistrationEntries(g_setup, LoadResString(IDS_PRODUCT_NAME), QS_MAKER_SITE,
                             AnsiLeadBytes(), removal, FactsOfInstallation(script))) {
        WriteEntry(entry);
    }
}

// The entry's version, last of all, when the installation is complete.
void RegisterVersion(Removal removal) {
    if (std::optional<RegistryEntry> version = VersionEntry(g_setup, removal)) {
        WriteEntry(*version);
    } else if (removal == Removal::kPossible) {
        TheDiagnosticLog().Write(
            "The Add/Remove Programs entry keeps the version it had (none for a new one): "
            "the installation is incomplete");
    }
}

// The end of the installation's account in the log.
void ReportCompletion() {
    DiagnosticLog& log = TheDiagnosticLog();
    const FailureRecord& failures = g_setup.failures;
    if (!failures.Empty()) {
        log.Write("The installation is incomplete: " + std::to_string(failures.Count()) +
                  " thing(s) could not be done; the first: " + failures.FirstPath() + ": " +
                  SystemErrorText(failures.FirstError()) + " (error " +
                  ErrorCodeText(failures.FirstError()) + ")");
    } else if (g_setup.restartNeeded) {
        log.Write(
            "The installation is complete once Windows has restarted: a new file waits "
            "to take the place of one in use");
    } else {
        log.Write("The installation is complete");
    }
}

// The uninstall log could not be written before anything was placed: nothing
// is placed, since whatever setup placed then, the uninstaller could not
// remove. An earlier installation stays as it was, whole and removable.
int NothingPlaced() {
    TheDiagnosticLog().Write(
        "Nothing is installed: the uninstall log, which names each file before it is placed, "
        "could not be written");
    ReportCompletion();
    return g_setup.failures.Count();
}

// The bytes that the script will place, counted on a thread of its own while
// the installation runs; the thread is joined when the returned one goes.
// Without a thread, the installation's progress simply has no total: the
// count is not worth making the person wait.
std::jthread CountBeside(InstallProgress& progress, const std::string& script,
                         const std::string& sourceFolder) {
    const bool wow64 = IsWow64(g_setup);
    try {
        return std::jthread([&progress, script, sourceFolder, wow64] {
            try {
                progress.WillPlace(BytesTheScriptPlaces(script, sourceFolder, wow64));
            } catch (...) {
                // No total to show: the bar stays where it is.
            }
        });
    } catch (...) {
        return {};
    }
}

int Install(InstallProgress* progress) {
    if (const auto& standIn = CurrentEffects().installProduct) return standIn();
    g_setup.failures = FailureRecord{};
    g_setup.restartNeeded = false;
    DiagnosticLog& log = TheDiagnosticLog();
    log.Write(std::string("Scope: ") + (g_setup.allUsers ? "all users" : "the current user"));
    log.Write("Program group: " + g_setup.programGroup);

    FilePlacer placer(g_setup.sourceFolder, g_setup.installFolder, g_setup.failures, Observe);
    const std::string script = JoinPath(g_setup.sourceFolder, kUninstallLogName);
    UninstallLogWriter uninstallLog(g_setup.installFolder, script, g_setup.failures);
    log.Write("Uninstall log: " + uninstallLog.Path());

    // Whatever the installation places is named in the uninstall log before it
    // is placed (see uninstall_log_writer.h): in a folder that is there, before
    // the first step; in one that the script's first copy makes, right after
    // it is made. A folder made now would make the script's "Make Dir: " lines
    // above that copy make folders that a fresh installation passes over.
    const auto writeAhead = [&] {
        if (uninstallLog.WrittenAhead()) return true;
        log.Write(
            "The uninstall log, before anything is placed: the install script, and what the "
            "earlier log names that the script does not");
        return uninstallLog.WriteAhead(placer);
    };
    if (PathExists(g_setup.installFolder)) {
        if (!writeAhead()) return NothingPlaced();
    } else {
        placer.BeforePlacingInNewFolder(writeAhead);
    }

    if (!g_setup.freshInstall) CleanUpBeforeUpgrade(script);
    log.Write("Install script: " + script);
    MoveFromUnpackedFolder(placer, script);
    std::jthread counting;
    if (progress != nullptr) {
        counting = CountBeside(*progress, script, placer.SourceFolder());
        placer.ReportProgressTo(progress);
    }
    RunInstallScript(script, placer);
    placer.ReportProgressTo(nullptr);  // what follows is no file of the script
    // (A script that made no folder has placed nothing: the log still comes
    // first, and makes the folder.)
    if (placer.Stopped() || !writeAhead()) return NothingPlaced();

    CreateProductShortcuts(uninstallLog);
    // The script becomes the uninstall log with setup's own lines, in place of
    // the one written ahead; should that fail, the one written ahead stays,
    // which names all of it.
    log.Write(
        "The uninstall log as the installation leaves it: the install script and setup's "
        "own lines");
    (void)uninstallLog.Finish(placer);

    const Removal removal = RemovalOf(uninstallLog.WrittenAhead());
    Register(removal, script);
    CarryOverSettings(placer);
    RegisterVersion(removal);
    ReportCompletion();
    return g_setup.failures.Count();
}

}  // namespace

int InstallProduct() {
    return Install(nullptr);
}

int InstallProduct(InstallProgress& progress) {
    return Install(&progress);
}

}  // namespace qs
