#include "install/win32/file_placement.h"

#include <windows.h>

#include <string_view>

#include "base/core/product_files.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/file_attributes.h"
#include "base/win32/handles.h"
#include "base/win32/file_entry.h"
#include "base/win32/links.h"
#include "base/win32/restart_operations.h"
#include "base/win32/staging_folder.h"
#include "install/core/placement_rules.h"
#include "install/win32/source_names.h"
#include "base/win32/ntdll_function.h"

namespace qs {
namespace {

// The file's index on its volume, as GetFileInformationByHandle reports it, but
// without asking the volume for its serial number too: that question goes to
// the volume's driver, and under Wine to its mount manager in another process,
// which costs more than copying a small file.
std::optional<ULONGLONG> FileIndex(HANDLE file) {
    constexpr ULONG kFileInternalInformation = 6;  // FILE_INTERNAL_INFORMATION: the index
    static const auto query = NtdllFunction<FileInformationFunction>("NtQueryInformationFile");
    IO_STATUS_BLOCK status = {};
    ULONGLONG index = 0;
    if (query == nullptr ||
        query(file, &status, &index, sizeof index, kFileInternalInformation) < 0)
        return std::nullopt;
    return index;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Whether two paths name the very same file, however they are spelled
// (letter case, short names, a folder reached another way, a second hard link
// of a file): the target is then the source itself and is left as it is. Two
// that cannot both be opened are not the same, nor two whose file system
// reports no index. Taking one file for two costs nothing but a copy: a target
// gives way only to a complete copy of its source, so a source replaced by its
// own copy stays whole.
bool SameFile(const std::string& a, const std::string& b) {
    auto open = [](const std::string& path) {
        // No access to the contents, so a file held without sharing opens too.
        return UniqueFile(CreateFileA(path.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    };
    UniqueFile first = open(a);
    if (!first) return false;
    UniqueFile second = open(b);
    if (!second) return false;
    // Different indexes, or none, are different files, whatever the volumes.
    std::optional<ULONGLONG> firstIndex = FileIndex(first.Get());
    std::optional<ULONGLONG> secondIndex = FileIndex(second.Get());
    if (firstIndex && secondIndex && !SameFileIdentity({0, *firstIndex}, {0, *secondIndex}))
        return false;
    BY_HANDLE_FILE_INFORMATION firstInfo, secondInfo;
    return GetFileInformationByHandle(first.Get(), &firstInfo) &&
           GetFileInformationByHandle(second.Get(), &secondInfo) &&
           SameFileIdentity(IdentityOf(firstInfo), IdentityOf(secondInfo));
}

// How one placement ended, for the source and target given.
PlacementOutcome Outcome(PlacementResult result, const std::string& source,
                         const std::string& target) {
    return {result, source, target, {}, 0};
}

// A file that is not in place: the file that stopped it and the system's
// reason.
PlacementOutcome NotPlaced(PlacementResult result, const std::string& source,
                           const std::string& target, std::string cause, DWORD error) {
    return {result, source, target, std::move(cause), error};
}

PlacementOutcome Failed(const std::string& source, const std::string& target, std::string cause,
                        DWORD error) {
    return NotPlaced(PlacementResult::kFailed, source, target, std::move(cause), error);
}

// A failed copy stumbled on the source when it cannot be read, else on the
// target it was copied for.
PlacementOutcome CopyFailed(const std::string& source, const std::string& target, DWORD error) {
    UniqueFile readable(CreateFileA(source.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    if (!readable) return Failed(source, target, source, GetLastError());
    return Failed(source, target, target, error);
}

// A target that is not there takes the copy under its own name at once. A copy
// that fails (a full disk, a source that cannot be read) leaves nothing under
// that name. Nothing when the target is there after all: this copy never
// overwrites, and whatever is there, made by someone else even while the copy
// failed, goes the way of every existing target.
std::optional<PlacementOutcome> CopyToFreeName(const std::string& source, const std::string& target,
                                               CopyBuffer& buffer, const SourceMove* move) {
    CopiedFile copy(buffer);
    if (copy.Copy(source, target, nullptr, move))
        return Outcome(PlacementResult::kPlaced, source, target);
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || LookAt(target))
        return std::nullopt;
    return CopyFailed(source, target, error);
}

// A target too long to have a name beside it (its partial copy, ".old" and
// ".new" would not fit the path buffer) is replaced the plain way: deleted,
// then copied; a copy that fails leaves nothing under its name.
PlacementOutcome ReplaceWithoutRoom(const std::string& source, const std::string& target,
                                    DWORD attributes, bool sameFolder, CopyBuffer& buffer,
                                    const SourceMove* move) {
    // Renaming within one folder leaves the target's attributes alone.
    const EntryDeletion deleted = DeleteFileEntry(
        target, sameFolder ? attributes & ~kAttributesClearedForDeletion : attributes);
    if (deleted != EntryDeletion::kDeleted) {
        // Within one folder a target that cannot go stays, as good as done.
        if (sameFolder && deleted == EntryDeletion::kNotDeleted)
            return Outcome(PlacementResult::kUnchanged, source, target);
        return Failed(source, target, target, GetLastError());
    }
    std::optional<PlacementOutcome> copied = CopyToFreeName(source, target, buffer, move);
    if (!copied) return Failed(source, target, target, ERROR_FILE_EXISTS);
    if (copied->result == PlacementResult::kPlaced) copied->result = PlacementResult::kReplaced;
    return *copied;
}

// Makes a new file under the partial name (`make` makes it there, as a new
// file): asked to overwrite, the system would first look for a file of that
// name, which is seldom there and under Wine costs a reading of the folder.
// One that is there was left by a setup that ended in the middle of a copy. A
// copy that fails leaves nothing under that name.
template <typename Make>
bool MakeUnderPartialName(const std::string& partial, Make make) {
    if (make()) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
    // Deleted as itself: beside a target, someone may have put a link there.
    const DWORD attributes = GetFileAttributesA(partial.c_str());
    if (IsFolder(attributes) || DeleteFileEntry(partial, attributes) != EntryDeletion::kDeleted) {
        return false;
    }
    return make();
}

// Whether an existing target is the source itself under another spelling. One
// look at each path that tells two files apart by size or times answers
// without opening either; a target that looks like its source is asked for its
// identity.
bool IsSourceItself(const std::string& source, const std::string& target,
                    const PathFacts& targetFacts) {
    const std::optional<PathFacts> sourceFacts = LookAt(source);
    if (sourceFacts && DifferentFiles(*sourceFacts, targetFacts)) return false;
    return SameFile(source, target);
}

uint64_t FileBytes(const WIN32_FIND_DATAA& entry) {
    return (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

// Whether the search has another file to return (folders do not count).
bool AnotherFileFollows(HANDLE search) {
    WIN32_FIND_DATAA entry;
    while (FindNextFileA(search, &entry)) {
        std::string_view name = entry.cFileName;
        if (name != "." && name != ".." && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return true;
    }
    return false;
}

}  // namespace

// The two folders of a placement, each ending in a separator, and whether they
// are one folder as text: the same for every file of a pattern.
struct FilePlacer::Folders {
    Folders(std::string_view sourceFolder, std::string_view destinationFolder)
        : source(FolderWithSeparator(sourceFolder, AnsiLeadBytes())),
          destination(FolderWithSeparator(destinationFolder, AnsiLeadBytes())),
          same(SameFolderText(source, destination, AnsiLeadBytes())) {}
    std::string source;
    std::string destination;
    bool same;
};

// What a caller that has just looked at the source knows already, so that
// placing one file need not ask the file system again.
struct FilePlacer::Known {
    // The search has just returned the source as a file.
    bool sourceIsFile = false;
    // The source's short name as the search returned it (empty when it has
    // none); nothing when no search told it.
    std::optional<std::string_view> shortName;
    // The source's size as the search returned it.
    uint64_t bytes = 0;
};

FilePlacer::FilePlacer(std::string sourceFolder, std::string installFolder, FailureRecord& failures,
                       Observer observer)
    : sourceFolder_(std::move(sourceFolder)),
      installFolder_(std::move(installFolder)),
      failures_(failures),
      observer_(std::move(observer)) {
    if (installFolder_.empty()) {
        staging_.state = Staging::State::kUnusable;
        return;
    }
    staging_.destination = FolderWithSeparator(installFolder_, AnsiLeadBytes());
    staging_.folder.emplace(installFolder_);
    // A copy whose path would not fit has no room there: none is made.
    if (!FitsPathBuffer(staging_.folder->CopyPath())) staging_.state = Staging::State::kUnusable;
}

FilePlacer::~FilePlacer() {
    if (!staging_.folder) return;
    if (staging_.state == Staging::State::kNotMade) {
        // One that a setup which ended in the middle left, and this one did not
        // need.
        RemoveLeftoverStagingFolder(installFolder_);
    } else {
        staging_.folder->Remove();
    }
}

void FilePlacer::MoveSourcesThatMay(MovableSources sources) {
    movable_.emplace(std::move(sources));
    movableFolder_ = FolderWithSeparator(sourceFolder_, AnsiLeadBytes());
}

bool FilePlacer::MayMove(const std::string& source, const Known& known) const {
    return movable_ && source.size() > movableFolder_.size() &&
           source.compare(0, movableFolder_.size(), movableFolder_) == 0 &&
           movable_->MayMove(std::string_view(source).substr(movableFolder_.size()),
                             known.shortName);
}

void FilePlacer::NoteUnreadableLine(const std::string& script) {
    Report(Failed(script, {}, script, ERROR_NO_UNICODE_TRANSLATION));
}

void FilePlacer::Report(const PlacementOutcome& outcome) {
    if (outcome.IsFailure()) failures_.Note(outcome.cause, outcome.error);
    if (observer_) observer_(outcome);
    if (progress_ != nullptr && placingBytes_ != 0 &&
        (outcome.InPlace() || outcome.result == PlacementResult::kAtRestart))
        progress_->Placed(placingBytes_);
    placingBytes_ = 0;
}

void FilePlacer::TellPlacing(const std::string& target, uint64_t bytes) {
    if (progress_ == nullptr) return;
    placingBytes_ = bytes;
    const std::string& folder = staging_.destination;  // the installation folder's
    const bool inside = !folder.empty() && target.size() > folder.size() &&
                        target.compare(0, folder.size(), folder) == 0;
    progress_->Placing(inside ? target.substr(folder.size()) : target);
}

// Where the new file for an existing target is copied in the staging folder,
// made now if need be; nothing when there is no staging folder for it. The
// folder is looked at before each use: one that someone has replaced (a link
// in its place) is not used again.
std::optional<std::string> FilePlacer::StagedCopyPath(const std::string& target) {
    if (staging_.state == Staging::State::kUnusable ||
        target.compare(0, staging_.destination.size(), staging_.destination) != 0)
        return std::nullopt;
    if (staging_.state == Staging::State::kNotMade) {
        staging_.state =
            staging_.folder->Make() ? Staging::State::kReady : Staging::State::kUnusable;
    } else if (!staging_.folder->Intact()) {
        staging_.state = Staging::State::kUnusable;
    }
    if (staging_.state != Staging::State::kReady) return std::nullopt;
    return staging_.folder->CopyPath();
}

// Makes a new file (`make` makes it at the path given, in the folder given by
// its handle or else by its name) that takes the target's place once it is
// complete: in the staging folder when there is one for the target, else
// beside the target. Its path, or, when it could not be made, the system's
// reason; nothing when a target too long to have a name beside it has to be
// replaced the plain way.
template <typename Make>
std::optional<std::variant<std::string, DWORD>> FilePlacer::MakeForReplacement(
    const std::string& target, Make make) {
    if (std::optional<std::string> staged = StagedCopyPath(target)) {
        // Made in the folder that was checked, by its handle: a link put in its
        // place meanwhile leads nowhere.
        if (make(*staged, staging_.folder->Handle())) return *staged;
        const DWORD error = GetLastError();
        // Setup's own copy, renamed away each time, is all that ever has that
        // name there: one that is there is someone else's, and nothing of it is
        // touched. Such a folder, or one that has gone meanwhile, is not used
        // again: this file and the rest are made beside their targets.
        const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        if (!taken && (error != ERROR_PATH_NOT_FOUND || PathExists(staging_.folder->Path())))
            return error;
        staging_.state = Staging::State::kUnusable;
    }
    std::string partial = target + std::string(kPartialSuffix);
    if (!FitsPathBuffer(partial)) return std::nullopt;
    if (!MakeUnderPartialName(partial, [&] { return make(partial, nullptr); }))
        return GetLastError();
    return partial;
}

// Copies the source whole to a new file that takes the target's place once it
// is complete (see MakeForReplacement). Its path, or, when the copy failed,
// the outcome; nothing when there is no room beside the target.
std::optional<FilePlacer::Copied> FilePlacer::CopyForReplacement(const std::string& source,
                                                                 const std::string& target,
                                                                 CopiedFile& copy,
                                                                 const SourceMove* move) {
    const auto made = MakeForReplacement(target, [&](const std::string& path, HANDLE folder) {
        return copy.Copy(source, path, folder, move);
    });
    if (!made) return std::nullopt;
    if (const DWORD* error = std::get_if<DWORD>(&*made))
        return Copied(CopyFailed(source, target, *error));
    return Copied(std::get<std::string>(*made));
}

// An existing target gives way only to a complete new file: the copy is made
// under a name of its own, then takes the target's name in one rename. Until
// then the old file stays as it is, so a copy that fails (a full disk, a source
// that cannot be read) leaves the old file, never a part of the new one. The
// rename costs what deleting the target first used to, and it is the same
// question: whether the target is in use.
PlacementOutcome FilePlacer::ReplaceExisting(const std::string& source, const std::string& target,
                                             DWORD attributes, bool sameFolder,
                                             const SourceMove* move) {
    CopiedFile copy(copyBuffer_);
    std::optional<Copied> copied = CopyForReplacement(source, target, copy, move);
    if (!copied)
        return ReplaceWithoutRoom(source, target, attributes, sameFolder, copyBuffer_, move);
    if (const PlacementOutcome* failed = std::get_if<PlacementOutcome>(&*copied)) return *failed;
    // Renaming within one folder leaves the target's attributes alone. Those of
    // a link are not cleared through it, and those of a file with other names
    // not at all (the rename then finds it read-only, and it is moved aside).
    if (!sameFolder && (attributes & kAttributesClearedForDeletion) != 0 &&
        ClearAttributesOfEntry(target, attributes) == AttributeClearing::kLink) {
        copy.Discard();
        return Failed(source, target, target, ERROR_CANT_ACCESS_FILE);
    }
    if (copy.RenameOver(target)) return Outcome(PlacementResult::kReplaced, source, target);
    const DWORD inUse = GetLastError();
    if (sameFolder) {
        // Within one folder a target that cannot go stays, as good as done.
        copy.Discard();
        return Outcome(PlacementResult::kUnchanged, source, target);
    }
    return ReplaceInUse(source, copy, target, inUse);
}

// The complete new file could not take the place of the target, which is in
// use (a loaded program can be moved but not replaced; a file held without
// sharing can be neither): the target moves aside, or else the new file waits
// for the restart.
PlacementOutcome FilePlacer::ReplaceInUse(const std::string& source, CopiedFile& copy,
                                          const std::string& target, DWORD inUse) {
    if (std::optional<std::string> old = MoveAside(target)) {
        // (Its deletion at the restart is asked for once it is in place; see
        // Settle.)
        if (copy.RenameTo(target, false))
            return Outcome(PlacementResult::kMovedAside, source, target);
        const DWORD error = GetLastError();
        // The old file goes back to its name rather than leave none there. The
        // way back queued for the restart then finds no file to move.
        (void)MoveFileA(old->c_str(), target.c_str());
        copy.Discard();
        return Failed(source, target, target, error);
    }
    if (ReplaceAtRestart(copy, target))
        return NotPlaced(PlacementResult::kAtRestart, source, target, target, inUse);
    copy.Discard();
    return Failed(source, target, target, inUse);
}

// Moves a locked target out of the way of the new file: a program that has it
// loaded keeps using it under the new name. Until the new file has taken the
// name, the restart would move the old one back, so that a setup killed in
// between leaves the product its old file, not none; once it has, the old one
// is deleted at the restart instead. The name it now has, or nothing when it
// could not be moved.
std::optional<std::string> FilePlacer::MoveAside(const std::string& target) {
    std::string old = target + std::string(kOldSuffix);
    if (!FitsPathBuffer(old)) return std::nullopt;
    const DWORD oldAttributes = GetFileAttributesA(old.c_str());
    if (Exists(oldAttributes)) {
        const EntryDeletion deleted = IsFolder(oldAttributes) ? EntryDeletion::kNotDeleted
                                                              : DeleteFileEntry(old, oldAttributes);
        if (deleted != EntryDeletion::kDeleted) {
            // The ".old" of an earlier installation is still in use itself (a
            // link in its place is left as it is).
            if (deleted == EntryDeletion::kNotDeleted && !IsFolder(oldAttributes))
                (void)DeleteAtRestart(old);
            old = target + std::string(kOld2Suffix);
            if (!FitsPathBuffer(old)) return std::nullopt;
            const DWORD old2Attributes = GetFileAttributesA(old.c_str());
            if (Exists(old2Attributes) && !IsFolder(old2Attributes))
                (void)DeleteFileEntry(old, old2Attributes);
        }
    }
    // A deletion of that name that an earlier setup queued would take the file
    // moved there now.
    if (queue_.WaitsFor(old)) queue_.CancelFor(old);
    if (PutBackAtRestart(old, target)) queue_.Queued(target);
    if (!MoveFileA(target.c_str(), old.c_str())) return std::nullopt;
    return old;
}

// A target that can be neither replaced nor moved takes the new file at the
// next restart: the complete copy waits beside it as ".new", in place of
// whatever an earlier setup left waiting there. Without a ".new" file nothing
// is scheduled, so the restart never leaves the product without the old file;
// nor is a target that is a link to someone else's file (the restart would
// delete that file). True when the replacement is scheduled.
bool FilePlacer::ReplaceAtRestart(CopiedFile& copy, const std::string& target) {
    std::string fresh = target + std::string(kNewSuffix);
    if (!FitsPathBuffer(fresh)) return false;
    {
        OpenedEntry held(target, 0);
        if (held && held.Followed()) return false;
    }
    if (queue_.WaitsFor(target)) queue_.CancelFor(target);
    if (!copy.RenameTo(fresh, true)) return false;
    // Carried out in this order: the delayed rename does not replace a file.
    (void)DeleteAtRestart(target);
    RenameAtRestart(fresh, target);
    queue_.Queued(target);
    return true;
}

// A file placed now takes nothing from the restart: what waits for its name
// (the ".new" of an earlier setup, the way back of one moved aside here, and
// the deletion that goes with them) is taken off the queue, and the file that
// was to take its name is deleted, now or at the restart. One lookup in what
// was read of the queue once; nothing asked of the system unless something
// waits.
void FilePlacer::Settle(const PlacementOutcome& outcome) {
    const bool placedNow = outcome.result == PlacementResult::kPlaced ||
                           outcome.result == PlacementResult::kReplaced ||
                           outcome.result == PlacementResult::kMovedAside;
    if (placedNow && queue_.WaitsFor(outcome.target)) queue_.CancelFor(outcome.target);
}

// What is at the target now: nothing, or its attributes and the figures that
// tell it from its source.
std::optional<PathFacts> FilePlacer::LookAtTarget(const std::string& target) {
    std::optional<PathFacts> facts = LookAt(target);
    lastTargetExisted_ = facts.has_value();
    return facts;
}

// What was found at a target that is there, or the outcome when the target was
// not there and has been copied (or failed to be). Asking first whether a name
// is there costs as much as creating it: under Wine a name that is not there
// means a reading of its whole folder, once for the question and once more for
// the file. So when the last target was not there either, the copy to a free
// name comes first and is the question; whatever is there makes that copy fail
// and is then looked at.
std::variant<PathFacts, PlacementOutcome> FilePlacer::CopyUnlessThere(const std::string& source,
                                                                      const std::string& target,
                                                                      const SourceMove* move) {
    if (lastTargetExisted_) {
        if (std::optional<PathFacts> facts = LookAtTarget(target)) return *facts;
    }
    if (std::optional<PlacementOutcome> copied = CopyToFreeName(source, target, copyBuffer_, move))
        return *copied;
    // There after all; or gone again, and then replaced like a target that is.
    std::optional<PathFacts> facts = LookAtTarget(target);
    return facts ? *facts : PathFacts{.attributes = INVALID_FILE_ATTRIBUTES};
}

PlacementOutcome FilePlacer::Place(const std::string& sourceName, const Folders& folders,
                                   const std::optional<std::string>& targetName,
                                   const Known& known) {
    const std::string source = folders.source + sourceName;
    const std::string& relativeTarget = targetName ? *targetName : sourceName;
    const std::string target = folders.destination + relativeTarget;
    if (folders.same && !targetName)  // already where it belongs
        return Outcome(PlacementResult::kUnchanged, source, target);

    uint64_t bytes = known.bytes;
    if (!known.sourceIsFile) {
        // The same look as the attributes alone, with the size beside them.
        WIN32_FILE_ATTRIBUTE_DATA sourceData;
        if (!GetFileAttributesExA(source.c_str(), GetFileExInfoStandard, &sourceData))
            return Failed(source, target, source, GetLastError());
        if (IsFolder(sourceData.dwFileAttributes))
            return Failed(source, target, source, ERROR_FILE_NOT_FOUND);
        bytes = (static_cast<uint64_t>(sourceData.nFileSizeHigh) << 32) | sourceData.nFileSizeLow;
    }
    if (!FitsPathBuffer(source)) return Failed(source, target, source, ERROR_FILENAME_EXCED_RANGE);
    if (!FitsPathBuffer(target)) return Failed(source, target, target, ERROR_FILENAME_EXCED_RANGE);
    // A sub-folder that the target name reaches through is not entered when
    // it is a link (no lookup for a name without a folder part).
    if (PassesThroughLink(target, relativeTarget.size()))
        return Failed(source, target, target, ERROR_CANT_ACCESS_FILE);

    TellPlacing(target, bytes);
    // Decided once, before the first of the calls that may move it.
    std::optional<SourceMove> mayMove;
    if (MayMove(source, known)) mayMove.emplace(SourceMove{movedRights_, target});
    const SourceMove* move = mayMove ? &*mayMove : nullptr;
    std::variant<PathFacts, PlacementOutcome> found = CopyUnlessThere(source, target, move);
    if (const PlacementOutcome* copied = std::get_if<PlacementOutcome>(&found)) return *copied;
    const PathFacts& targetFacts = std::get<PathFacts>(found);
    const DWORD targetAttributes = targetFacts.attributes;
    // A folder is never deleted or moved to make room for a file, and a link
    // is neither written through nor deleted.
    if (IsFolder(targetAttributes)) return Failed(source, target, target, ERROR_ALREADY_EXISTS);
    if (IsLink(targetAttributes)) return Failed(source, target, target, ERROR_CANT_ACCESS_FILE);
    if (IsSourceItself(source, target, targetFacts))  // where it belongs, under another spelling
        return Outcome(PlacementResult::kUnchanged, source, target);
    return ReplaceExisting(source, target, targetAttributes, folders.same, move);
}

bool FilePlacer::PlaceFile(const std::string& sourceName, const std::string& sourceFolder,
                           const std::string& destinationFolder,
                           const std::optional<std::string>& targetName) {
    if (stopped_) return false;
    const PlacementOutcome outcome =
        Place(sourceName, Folders(sourceFolder, destinationFolder), targetName, Known{});
    Settle(outcome);
    Report(outcome);
    return outcome.InPlace();
}

int FilePlacer::CopyMatchingFiles(const std::string& pattern, const std::string& destinationFolder,
                                  const std::string& sourceFolder) {
    if (stopped_) return 0;
    const std::string searchPath = JoinPath(sourceFolder, pattern);
    const std::string destinationPattern = JoinPath(destinationFolder, pattern);
    if (!FitsPathBuffer(searchPath)) {
        Report(Failed(searchPath, destinationPattern, searchPath, ERROR_FILENAME_EXCED_RANGE));
        return 0;
    }
    const PatternFolders folders =
        FoldersForPattern(pattern, sourceFolder, destinationFolder, AnsiLeadBytes());
    // One file's name, as the package holds it: from the package folder's
    // names when they are at hand, else from a search.
    std::optional<SourceNames::Entry> named;
    if (!IsWildcardPattern(pattern)) named = sourceNames_.Find(folders.source, folders.name);
    WIN32_FIND_DATAA entry;
    UniqueFind search;
    if (!named) {
        search.Reset(FindFirstFileA(searchPath.c_str(), &entry));
        if (!search) {
            // Nothing matches, and no folder is made. A name without wildcards
            // names a file that the package should hold; a pattern may match
            // nothing.
            const DWORD error = GetLastError();
            if (IsWildcardPattern(pattern) &&
                (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                 error == ERROR_NO_MORE_FILES)) {
                Report(NotPlaced(PlacementResult::kNothingMatches, searchPath, destinationPattern,
                                 {}, error));
            } else {
                Report(Failed(searchPath, destinationPattern, searchPath, error));
            }
            return 0;
        }
    }
    // The pattern's folder part, inside the destination, is not entered when a
    // level of it is a link.
    if (PassesThroughLink(destinationPattern, pattern.size())) {
        Report(Failed(searchPath, destinationPattern, destinationPattern, ERROR_CANT_ACCESS_FILE));
        return 0;
    }
    if (!PathExists(destinationFolder) && !MakeDestinationFolder(destinationFolder)) return 0;

    // Nothing about the target folder is read ahead of its files: each target
    // is asked about itself when it is placed, so no answer can have gone stale
    // meanwhile, and a single name costs as much in a large folder as in an
    // empty one.
    const Folders placing(folders.source, folders.target);
    if (named) {
        // A folder of that name is passed over, as a search's is below.
        if (named->folder) return 0;
        const PlacementOutcome outcome = Place(
            named->name, placing, std::nullopt,
            Known{.sourceIsFile = true, .shortName = named->shortName, .bytes = named->bytes});
        Settle(outcome);
        Report(outcome);
        return outcome.InPlace() ? 1 : 0;
    }
    int placed = 0;
    do {
        std::string_view name = entry.cFileName;
        if (name == "." || name == "..") continue;
        // A matching folder is no file to place: it is neither copied nor
        // descended into, and nothing of its name in the destination is touched.
        // It is no failure either, so the files after it are still placed.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const PlacementOutcome outcome = Place(entry.cFileName, placing, std::nullopt,
                                               Known{.sourceIsFile = true,
                                                     .shortName = entry.cAlternateFileName,
                                                     .bytes = FileBytes(entry)});
        Settle(outcome);
        Report(outcome);
        if (outcome.InPlace()) {
            ++placed;
            continue;
        }
        // The first file not in place ends the loop. One that waits for the
        // restart is no failure of its own, but the files after it stay as they
        // were: the installation is not complete even after the restart.
        if (outcome.result == PlacementResult::kAtRestart && AnotherFileFollows(search.Get())) {
            Report(NotPlaced(PlacementResult::kRestNotPlaced, searchPath, destinationPattern,
                             outcome.cause, outcome.error));
        }
        break;
    } while (FindNextFileA(search.Get(), &entry));
    return placed;
}

// Makes the destination folder of a pattern with its missing parents. When it
// is the installation folder, what must come before anything is placed there
// is done now; when that fails, nothing is placed. False then.
bool FilePlacer::MakeDestinationFolder(const std::string& folder) {
    MakeFolderChain(folder);
    if (!first_ || !SameFolderText(FolderWithSeparator(folder, AnsiLeadBytes()),
                                   staging_.destination, AnsiLeadBytes()))
        return true;
    const std::function<bool()> first = std::move(first_);
    first_ = nullptr;
    if (!first()) stopped_ = true;
    return !stopped_;
}

bool FilePlacer::PlaceContents(const std::string& name, const ContentsWriter& contents) {
    if (stopped_) return false;
    const PlacementOutcome outcome = PlaceWritten(JoinPath(installFolder_, name), contents);
    Settle(outcome);
    Report(outcome);
    return outcome.InPlace();
}

// A file that setup writes itself takes its place as a copy does (see Place
// and ReplaceExisting), without a source: one that is in use, or read-only
// with other names, keeps its place and the new one is not placed.
PlacementOutcome FilePlacer::PlaceWritten(const std::string& target,
                                          const ContentsWriter& contents) {
    if (!FitsPathBuffer(target)) return Failed({}, target, target, ERROR_FILENAME_EXCED_RANGE);
    CopiedFile file(copyBuffer_);
    std::optional<PathFacts> facts = LookAt(target);
    if (!facts) {
        if (file.Write(target, contents)) {
            file.Close();
            return Outcome(PlacementResult::kPlaced, {}, target);
        }
        const DWORD error = GetLastError();
        facts = LookAt(target);
        if (!facts || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS))
            return Failed({}, target, target, error);
    }
    if (IsFolder(facts->attributes)) return Failed({}, target, target, ERROR_ALREADY_EXISTS);
    if (IsLink(facts->attributes)) return Failed({}, target, target, ERROR_CANT_ACCESS_FILE);
    const auto made = MakeForReplacement(target, [&](const std::string& path, HANDLE folder) {
        return file.Write(path, contents, folder);
    });
    if (!made) return Failed({}, target, target, ERROR_FILENAME_EXCED_RANGE);
    if (const DWORD* error = std::get_if<DWORD>(&*made)) return Failed({}, target, target, *error);
    if ((facts->attributes & kAttributesClearedForDeletion) != 0 &&
        ClearAttributesOfEntry(target, facts->attributes) == AttributeClearing::kLink) {
        file.Discard();
        return Failed({}, target, target, ERROR_CANT_ACCESS_FILE);
    }
    if (!file.RenameOver(target)) {
        const DWORD error = GetLastError();
        file.Discard();
        return Failed({}, target, target, error);
    }
    return Outcome(PlacementResult::kReplaced, {}, target);
}

void MakeFolderChain(const std::string& destination) {
    for (const std::string& level : FolderChain(destination, AnsiLeadBytes()))
        (void)CreateDirectoryA(level.c_str(), nullptr);  // a level that exists fails
    (void)CreateDirectoryA(destination.c_str(), nullptr);
}

}  // namespace qs
