#include "install/win32/install_script.h"

#include <windows.h>

#include "base/win32/ansi_code_page.h"
#include "base/win32/handles.h"
#include "base/win32/links.h"
#include "base/win32/setup_globals.h"
#include "base/win32/system_library.h"
#include "base/win32/wow64.h"
#include "install/core/script_steps.h"
#include "install/win32/file_placement.h"
#include "log/win32/log_file.h"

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

void RunStep(const ScriptStep& step, FilePlacer& placer) {
    switch (step.action) {
        case ScriptAction::ProbeCopy:
            if (SystemProvidesLibrary(step.source)) return;
            CopyFiles(step, placer);
            return;
        case ScriptAction::Copy:
            CopyFiles(step, placer);
            return;
        case ScriptAction::MakeDir: {
            // One level: the parent must exist. One that exists already fails.
            // A parent inside the install folder that is a link is not entered.
            const std::string folder = JoinPath(placer.InstallFolder(), step.source);
            if (!PassesThroughLink(folder, step.source.size()))
                (void)CreateDirectoryA(folder.c_str(), nullptr);
            return;
        }
        case ScriptAction::Skip:
        case ScriptAction::Outside:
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
    LogFileReader script(scriptPath);
    while (std::optional<std::string> line = script.Next()) {
        if (script.LastLineUnreadable()) {
            // A name that this Windows cannot spell in its code page: whatever
            // the line would have placed or made is missing.
            const LineKind kind = script.LastLineKind();
            if (kind == LineKind::FileCopy || kind == LineKind::FileCopyInd ||
                kind == LineKind::MakeDir || (kind == LineKind::FileCopyX64 && wow64))
                placer.NoteUnreadableLine(scriptPath);
            continue;
        }
        RunStep(PlanScriptLine(*line, wow64, AnsiLeadBytes()), placer);
    }
}

}  // namespace qs
