#include "install/win32/install_script.h"

#include <windows.h>

#include <map>
#include <optional>

#include "base/core/text.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/file_attributes.h"
#include "base/win32/handles.h"
#include "base/win32/links.h"
#include "base/win32/setup_globals.h"
#include "base/win32/system_library.h"
#include "base/win32/wow64.h"
#include "diagnostics/win32/diagnostic_log.h"
#include "install/core/installation_report.h"
#include "install/core/placement_rules.h"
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

uint64_t SizeOf(DWORD high, DWORD low) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

// The sizes of the files of the folders that single-name lines name, each
// folder read once: under Wine a look at one name costs a tenth of a
// millisecond and more, as much as placing a small file, while a folder's
// listing costs little a name. Names are looked up by their long and short
// names in ASCII lower case; one not found so is looked at by itself.
class FolderSizes {
  public:
    std::optional<uint64_t> Find(const std::string& folder, std::string_view name) {
        const std::string key = AsciiLower(folder, AnsiLeadBytes());
        auto listed = folders_.find(key);
        if (listed == folders_.end()) listed = folders_.emplace(key, Read(folder)).first;
        const auto found = listed->second.find(AsciiLower(name, AnsiLeadBytes()));
        if (found == listed->second.end()) return std::nullopt;
        return found->second;
    }

  private:
    static std::map<std::string, uint64_t> Read(const std::string& folder) {
        std::map<std::string, uint64_t> sizes;
        WIN32_FIND_DATAA entry;
        UniqueFind search(FindFirstFileA(JoinPath(folder, "*").c_str(), &entry));
        if (!search) return sizes;
        do {
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
            const uint64_t size = SizeOf(entry.nFileSizeHigh, entry.nFileSizeLow);
            sizes.emplace(AsciiLower(entry.cFileName, AnsiLeadBytes()), size);
            if (entry.cAlternateFileName[0] != '\0')
                sizes.emplace(AsciiLower(entry.cAlternateFileName, AnsiLeadBytes()), size);
        } while (FindNextFileA(search.Get(), &entry));
        return sizes;
    }

    std::map<std::string, std::map<std::string, uint64_t>> folders_;
};

// The bytes of the files that a copy of the source name (or pattern) places,
// as the placer finds them: a folder is passed over.
uint64_t BytesCopied(const std::string& sourceFolder, std::string_view source, bool pattern,
                     FolderSizes& sizes) {
    const std::string path = JoinPath(sourceFolder, source);
    if (!pattern) {
        const size_t separator = FindLastOf(source, "\\", AnsiLeadBytes());
        const std::string folder = separator == std::string_view::npos
                                       ? sourceFolder
                                       : JoinPath(sourceFolder, source.substr(0, separator));
        const std::string_view name =
            separator == std::string_view::npos ? source : source.substr(separator + 1);
        if (std::optional<uint64_t> size = sizes.Find(folder, name)) return *size;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
            IsFolder(data.dwFileAttributes))
            return 0;
        return SizeOf(data.nFileSizeHigh, data.nFileSizeLow);
    }
    uint64_t bytes = 0;
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA(path.c_str(), &entry));
    if (!search) return 0;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            bytes += SizeOf(entry.nFileSizeHigh, entry.nFileSizeLow);
    } while (FindNextFileA(search.Get(), &entry));
    return bytes;
}

}  // namespace

uint64_t BytesTheScriptPlaces(const std::string& scriptPath, const std::string& sourceFolder,
                              bool wow64) {
    LogFileReader script(scriptPath);
    FolderSizes sizes;
    uint64_t bytes = 0;
    while (std::optional<std::string> line = script.Next()) {
        if (script.LastLineUnreadable()) continue;  // places nothing
        const ScriptStep step = PlanScriptLine(*line, wow64, AnsiLeadBytes());
        switch (step.action) {
            case ScriptAction::ProbeCopy:
                if (SystemProvidesLibrary(step.source)) break;
                [[fallthrough]];
            case ScriptAction::Copy:
                // A line with a target places one file; one without, what
                // its name or pattern matches.
                bytes += BytesCopied(sourceFolder, step.source,
                                     !step.target && IsWildcardPattern(step.source), sizes);
                break;
            case ScriptAction::MakeDir:
            case ScriptAction::Skip:
            case ScriptAction::Outside:
                break;
        }
    }
    return bytes;
}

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
        // Lines are told by their number in the file, which the publisher's
        // editor and qspack show.
        if (!script.LastLineContinues()) ++number;
        if (script.LastLineUnreadable()) {
            // A name that this Windows cannot spell in its code page: whatever
            // the line would have placed or made is missing.
            if (ActionFor(script.LastLineKind(), wow64) != ScriptAction::Skip)
                placer.NoteUnreadableLine(scriptPath);
            continue;
        }
        // The heading goes first: what the placer reports of the line follows.
        if (log.IsOpen() && !IsBlankLine(*line))
            log.Write(ScriptLineHeading(number, *line, script.LastLineContinues()));
        RunStep(*line, PlanScriptLine(*line, wow64, AnsiLeadBytes()), wow64, placer);
    }
}

}  // namespace qs
