// Copying product files into the install folder. A target that a running
// program holds is moved out of the way, or else replaced at the next restart of
// Windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "base/core/failure_record.h"
#include "base/win32/restart_operations.h"
#include "base/win32/staging_folder.h"
#include "install/core/movable_sources.h"
#include "install/core/placement_outcome.h"
#include "install/win32/file_copy.h"
#include "install/win32/path_facts.h"
#include "install/win32/source_names.h"

namespace qs {

// What a person watching the installation is told of the files: each one as
// its placement starts, named relative to the installation folder (a target
// outside it by its full path), and its bytes once it is in place or waits for
// the restart. A file that fails adds nothing. Told on the placer's thread.
class PlacementProgress {
  public:
    virtual void Placing(const std::string& relativeName) = 0;
    virtual void Placed(uint64_t bytes) = 0;

  protected:
    ~PlacementProgress() = default;
};

// The placement of one installation's files: the package folder they come
// from, the installation folder they go to, setup's staging folder there, and
// the failure record that every file not placed is noted in. Each placement's
// outcome also goes to the observer, when one is given. Two placers share
// nothing.
//
// The new file for an existing target in the installation folder or below it
// is copied into the staging folder (see base/win32/staging_folder.h) and
// renamed from there over the target; any other target's new file is copied
// beside it. The staging folder is made when the first existing target is
// replaced, and goes with the placer, as does one that an earlier setup left
// there.
class FilePlacer {
  public:
    using Observer = std::function<void(const PlacementOutcome&)>;

    FilePlacer(std::string sourceFolder, std::string installFolder, FailureRecord& failures,
               Observer observer = {});
    ~FilePlacer();
    FilePlacer(const FilePlacer&) = delete;
    FilePlacer& operator=(const FilePlacer&) = delete;

    const std::string& SourceFolder() const { return sourceFolder_; }
    // Each file placed from now on is told to `progress`, until another (or
    // none, with null) is given. It must outlive its use.
    void ReportProgressTo(PlacementProgress* progress) { progress_ = progress; }
    const std::string& InstallFolder() const { return installFolder_; }

    // Places one file: the source name (which may hold a sub-folder part) from
    // the source folder, as the target name (or else the source name) in the
    // destination folder. True when the file is in place now. With the two
    // folders the same and no target name, the file is already where it
    // belongs. The target name only ever holds a whole file: the old one until
    // the new copy is complete, then the new one; a copy that fails leaves the
    // old file, or no file when there was none. A locked target is moved to
    // ".old" (or ".old2" when an earlier ".old" is locked too), deleted at the
    // restart; one that cannot be moved either gets the new file as ".new",
    // renamed onto it at the restart, and the call reports false. A target
    // that is a folder is never touched.
    [[nodiscard]] bool PlaceFile(const std::string& sourceName, const std::string& sourceFolder,
                                 const std::string& destinationFolder,
                                 const std::optional<std::string>& targetName = std::nullopt);

    // Places every file of the source folder that matches the name or wildcard
    // pattern (which may start with a sub-folder part, as in sub\*.dll, placed
    // into the same sub-folder of the destination, which must exist), in the
    // order the search returns them, and stops at the first that is not in
    // place. Makes the destination folder with its missing parents when
    // something matches. Folders that match are passed over. Returns the number
    // of files placed. Failures beside those of each file: one waiting for the
    // restart when files after it are left unplaced, and a name without
    // wildcards that matches nothing (the package lacks that file).
    [[nodiscard]] int CopyMatchingFiles(const std::string& pattern,
                                        const std::string& destinationFolder,
                                        const std::string& sourceFolder);

    // Makes the file of that name in the installation folder, of what
    // `contents` writes, as a copy takes a target's place: made under its name
    // when there is none, else written whole under a name of its own (in the
    // staging folder) and renamed over it in one step, so that the name only
    // ever holds a whole file. A link or a folder in its place is never written
    // through nor replaced. True when it is in place; a failure is noted.
    [[nodiscard]] bool PlaceContents(const std::string& name, const ContentsWriter& contents);

    // What must be done first, before anything is placed in an installation
    // folder that the placer makes: called once, right after the placer has
    // made it. When it returns false, the placer places nothing more, and
    // Stopped() says so.
    void BeforePlacingInNewFolder(std::function<bool()> first) { first_ = std::move(first); }
    bool Stopped() const { return stopped_; }

    // The package folder is thrown away after the run: a source of it that the
    // script uses once (see install/core/movable_sources.h) is moved into
    // place rather than copied. A source named from any other folder is copied.
    void MoveSourcesThatMay(MovableSources sources);

    // A line of the script whose names this Windows cannot spell in its code
    // page: what it would have placed is not there, and the installation is
    // incomplete.
    void NoteUnreadableLine(const std::string& script);

  private:
    // The staging folder: the folder it serves (ending in a separator), the
    // folder, and whether it has been made.
    struct Staging {
        enum class State { kNotMade, kReady, kUnusable };
        std::string destination;
        std::optional<StagingFolder> folder;
        State state = State::kNotMade;
    };
    struct Folders;
    struct Known;
    // A copy made for a replacement (its path), or the outcome of one that
    // failed.
    using Copied = std::variant<std::string, PlacementOutcome>;

    PlacementOutcome Place(const std::string& sourceName, const Folders& folders,
                           const std::optional<std::string>& targetName, const Known& known);
    std::variant<PathFacts, PlacementOutcome> CopyUnlessThere(const std::string& source,
                                                              const std::string& target,
                                                              const SourceMove* move);
    std::optional<PathFacts> LookAtTarget(const std::string& target);
    PlacementOutcome ReplaceExisting(const std::string& source, const std::string& target,
                                     DWORD attributes, bool sameFolder, const SourceMove* move);
    PlacementOutcome ReplaceInUse(const std::string& source, CopiedFile& copy,
                                  const std::string& target, DWORD inUse);
    std::optional<std::string> MoveAside(const std::string& target);
    bool ReplaceAtRestart(CopiedFile& copy, const std::string& target);
    void Settle(const PlacementOutcome& outcome);
    template <typename Make>
    std::optional<std::variant<std::string, DWORD>> MakeForReplacement(const std::string& target,
                                                                       Make make);
    PlacementOutcome PlaceWritten(const std::string& target, const ContentsWriter& contents);
    bool MakeDestinationFolder(const std::string& folder);
    std::optional<Copied> CopyForReplacement(const std::string& source, const std::string& target,
                                             CopiedFile& copy, const SourceMove* move);
    std::optional<std::string> StagedCopyPath(const std::string& target);
    bool MayMove(const std::string& source, const Known& known) const;
    void Report(const PlacementOutcome& outcome);
    void TellPlacing(const std::string& target, uint64_t bytes);

    const std::string sourceFolder_;
    const std::string installFolder_;
    FailureRecord& failures_;
    const Observer observer_;
    Staging staging_;
    RestartQueue queue_;
    CopyBuffer copyBuffer_;
    SourceNames sourceNames_;
    // What may be moved, from the package folder (ending in a separator), and
    // the rights of a file made where the last one moved went.
    std::optional<MovableSources> movable_;
    std::string movableFolder_;
    FileRightsIn movedRights_;
    // Whether the last target placed was there already: the next one most
    // likely is too when a product is placed over itself, and most likely is
    // not when it is placed afresh. Only the order of two questions follows
    // this guess, never what is done or checked: a wrong guess costs one call
    // that fails.
    bool lastTargetExisted_ = false;
    // Who is told of the progress, and the bytes of the file being placed.
    PlacementProgress* progress_ = nullptr;
    uint64_t placingBytes_ = 0;
    // What is done before anything is placed in the installation folder made
    // here, and whether it failed.
    std::function<bool()> first_;
    bool stopped_ = false;
};

// Makes a folder with its missing parents, along its own path only (see
// FolderChain). Failures are passed over: the caller looks for the folder.
void MakeFolderChain(const std::string& folder);

}  // namespace qs
