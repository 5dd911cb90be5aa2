// A setup package as the tool sees it: the files and folders of the package
// folder by their relative names, and a way to read their bytes. The folder is
// read by the caller (from a disk, or from a table in a test); everything said
// about it is said from here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/core/lead_bytes.h"
#include "pack/core/pe_image.h"

namespace qs {

struct PackageEntry {
    std::string name;  // relative to the package folder, "\" between folders
    bool folder = false;
    uint64_t size = 0;
};

// Up to `count` bytes of the named file from `offset`.
using PackageReader =
    std::function<std::string(const std::string& name, uint64_t offset, size_t count)>;

struct Package {
    std::vector<PackageEntry> entries;
    PackageReader read;
};

// The package's entries as Windows finds them: by NameKey, whatever the
// spelling, and the entries of each folder in the order that a file search
// returns them on NTFS (by their upper-case names). Names are read in the ANSI
// code page of the Windows that installs the package, given by its lead bytes.
class PackageIndex {
  public:
    PackageIndex(const Package& package, const LeadBytes& leadBytes);

    // The entry that the relative name names, or null.
    const PackageEntry* Find(std::string_view name) const;

    // The entries of a folder (by its relative name; empty for the package
    // folder itself), or nothing when there is no such folder.
    const std::vector<const PackageEntry*>* Children(std::string_view folder) const;

    // The whole bytes of a file, up to `limit`.
    std::string Read(const PackageEntry& entry, size_t limit) const;

    // The PE headers of a file, or nothing when it is no Windows program.
    std::optional<PeImage> Image(const PackageEntry& entry) const;

    // Entries that Windows would take for one: names that differ only in
    // letter case, each group in its listed order.
    const std::vector<std::vector<const PackageEntry*>>& CaseClashes() const { return clashes_; }

    const Package& package() const { return package_; }
    const LeadBytes& leadBytes() const { return leadBytes_; }

    // The folder part of a name (before its last separator; empty without one),
    // and the name's last component.
    std::string_view FolderOf(std::string_view name) const;
    std::string_view LastOf(std::string_view name) const;

  private:
    const Package& package_;
    LeadBytes leadBytes_;
    std::map<std::string, const PackageEntry*> byKey_;
    std::map<std::string, std::vector<const PackageEntry*>> children_;
    std::vector<std::vector<const PackageEntry*>> clashes_;
};

// One line of the install script as setup reads it, with where it stands in the
// file.
struct ScriptLine {
    int number = 0;             // the line of the file, from 1
    bool continuation = false;  // a later piece of a line longer than kMaxLinePiece
    std::string text;           // what setup acts on (LineFromPiece)
    size_t fileLineLength = 0;  // characters of the whole line of the file, without its end
};

// The script's lines, piece by piece, exactly as setup's reader delivers them.
std::vector<ScriptLine> ReadScriptLines(std::string_view script);

// A script is read up to this size; a larger one is no script.
constexpr size_t kMaxScriptBytes = size_t{64} << 20;

// The bytes of the package's install script (QshUnInst.log), empty without one.
std::string ReadScript(const PackageIndex& package);

// Bytes of the script that setup's reader treats as no text editor shows them.
struct ScriptByte {
    enum class Kind { Nul, CtrlZ, LoneCr };
    Kind kind;
    int line;            // where it stands, from 1
    size_t column;       // from 1
    int linesAfter = 0;  // Ctrl-Z: lines with text after it, which setup never reads
};
std::vector<ScriptByte> FindHiddenBytes(std::string_view script);

}  // namespace qs
