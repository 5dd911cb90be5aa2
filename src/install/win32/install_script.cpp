#include "install/win32/install_script.h"

#include <windows.h>

#include "base/win32/ansi_code_page.h"
#include "base/win32/file_attributes.h"
#include "base/win32/handles.h"
#include "base/win32/links.h"
#include "base/win32/setup_globals.h"
#include "base/win32/system_library.h"
#include "base/win32/wow64.h"
#include "diagnostics/win32/diagnostic_log.h"
#include "install/core/installation_report.h"
#include "install/core/script_steps.h"
#include "install/win32/file_placement.h"
#include "log/win32/log_file.h"
#include "ui/win32/string_table.h"

namespace qs {
namespace {

// A copy that fails is noted by the placer, and the script goes on.
void CopyFiles(const ScriptStep& step, FilePlacer& placer) {
    const std::string source(step.source);
    if (step.target) {
        (void)placer.PlaceFile(source, placer.SourceFolder(), placer.InstallFolder(),
                               std::string(*step.target));
    } else {
        (void)placer.CopyMatchingFiles(source, placer.InstallFolder(), placer.SourceFolder());
    }
}

// One level: the parent must exist. A parent inside the install folder that is
// a link is not entered.
FolderMade MakeFolder(const std::string& folder, size_t relativeLength, DWORD& error) {
    error = 0;
    if (PassesThroughLink(folder, relativeLength)) return FolderMade::kThroughLink;
    if (CreateDirectoryA(folder.c_str(), nullptr)) return FolderMade::kMade;
    error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS && IsFolder(GetFileAttributesA(folder.c_str())))
        return FolderMade::kThere;
    return FolderMade::kFailed;
}

void RunStep(std::string_view line, const ScriptStep& step, bool wow64, FilePlacer& placer) {
    DiagnosticLog& log = TheDiagnosticLog();
    switch (step.action) {
        case ScriptAction::ProbeCopy:
            if (SystemProvidesLibrary(step.source)) {
                log.Write(ProvidedLibraryLine(step.source));
                return;
            }
            CopyFiles(step, placer);
            return;
        case ScriptAction::Copy:
            CopyFiles(step, placer);
            return;
        case ScriptAction::MakeDir: {
            const std::string folder = JoinPath(placer.InstallFolder(), step.source);
            DWORD error = 0;
            const FolderMade made = MakeFolder(folder, step.source.size(), error);
            log.Write(
                MadeFolderLine(folder, made, error != 0 ? SystemErrorText(error) : "", error));
            return;
        }
        case ScriptAction::Skip:
        case ScriptAction::Outside:
            if (std::optional<std::string> skipped = SkippedLineText(line, step, wow64))
                log.Write(*skipped);
            return;
    }
}

}  // namespace

bool SystemProvidesLibrary(std::string_view name) {
    const std::string folder = SystemFolder();
    if (folder.empty()) return false;
    std::string path = JoinPath(folder, name);
    // As a data file: nothing of it runs, and nothing that it imports is loaded.
    UniqueLibrary library(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    return static_cast<bool>(library);
}

void RunInstallScript(const std::string& scriptPath, FilePlacer& placer) {
    const bool wow64 = IsWow64(g_setup);
    DiagnosticLog& log = TheDiagnosticLog();
    LogFileReader script(scriptPath);
    int number = 0;
    while (std::optional<std::string> line = script.Next()) {
        // Nothing more is placed or made once the placer has stopped: what
        // the installation would place could not be named in the uninstall
        // log first.
        if (placer.Stopped()) return;
        ++number;
        if (script.LastLineUnreadable()) {
            // A name that this Windows cannot spell in its code page: whatever
            // the line would have placed or made is missing.
            const LineKind kind = script.LastLineKind();
            if (kind == LineKind::FileCopy || kind == LineKind::FileCopyInd ||
                kind == LineKind::MakeDir || (kind == LineKind::FileCopyX64 && wow64))
                placer.NoteUnreadableLine(scriptPath);
            continue;
        }
        // The heading goes first: what the placer reports of the line follows.
        if (log.IsOpen() && !IsBlankLine(*line)) log.Write(ScriptLineHeading(number, *line));
        RunStep(*line, PlanScriptLine(*line, wow64, AnsiLeadBytes()), wow64, placer);
    }
}

}  // namespace qs
