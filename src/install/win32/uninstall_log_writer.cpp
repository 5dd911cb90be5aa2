#include "install/win32/uninstall_log_writer.h"

#include <windows.h>

#include "base/win32/ansi_code_page.h"
#include "base/core/product_files.h"
#include "log/core/log_lines.h"
#include "log/win32/log_file.h"

namespace qs {

UninstallLogWriter::UninstallLogWriter(const std::string& installFolder, FailureRecord& failures)
    : folder_(installFolder), failures_(failures), path_(JoinPath(folder_, kUninstallLogName)) {}

bool UninstallLogWriter::CopyScript(FilePlacer& placer) {
    // This also makes the installation folder if the script has not.
    const bool copied =
        placer.CopyMatchingFiles(kUninstallLogName, folder_, placer.SourceFolder()) == 1;
    // The empty line makes sure setup's own lines start on a line of their own.
    Append("");
    return copied;
}

void UninstallLogWriter::AddProgramGroup(const std::string& folder) {
    Append(std::string(LinePrefix(LineKind::MadeDir)) + folder);
}

void UninstallLogWriter::AddShortcut(const std::string& linkPath) {
    Append(std::string(LinePrefix(LineKind::ShellLink)) + linkPath);
}

void UninstallLogWriter::Append(const std::string& line) {
    if (!AppendLogLine(path_, line)) failures_.Note(path_, GetLastError());
}

}  // namespace qs
