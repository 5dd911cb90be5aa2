#include "base/win32/file_entry.h"

#include <string_view>

#include "base/core/entry_rules.h"
#include "base/core/paths.h"
#include "base/win32/ansi_code_page.h"
#include "base/win32/code_pages.h"
#include "base/win32/file_attributes.h"
#include "base/win32/file_in_folder.h"

namespace qs {
namespace {

std::optional<std::wstring> FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::nullopt;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    // The size from the first call includes the terminating zero, the length from the second does
    // not; a length that reaches the size means the buffer was too small.
    if (length == 0 || length >= size) return std::nullopt;
    full.resize(length);
    return full;
}

// Where the handle is, as a path of the program: "C:\..." or "\\server\share\...".
std::optional<std::wstring> FinalPath(HANDLE handle) {
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    // Asked once for most paths: each question is a request to Wine's server,
    // and its answer a search of the drives there.
    std::wstring path(MAX_PATH * 2, L'\0');
    DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), flags);
    // The buffer holds 520 characters. For a longer path the call returns the size it needs, and
    // the second try uses that.
    if (length >= path.size()) {
        path.assign(length, L'\0');
        length =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), flags);
    }
    if (length == 0 || length >= path.size()) return std::nullopt;
    path.resize(length);
    // The longer prefix is tested first, since the shorter one matches it too.
    // "\\?\UNC\server\share\x" becomes "\\server\share\x", and "\\?\C:\x" becomes "C:\x".
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
    return path;
}

bool SamePath(std::wstring_view a, std::wstring_view b) {
    // An ordinal comparison that ignores case, so the result does not depend on the user's locale.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The name that the folder holds for the entry (its long name, where it was
// asked for by its short one); the name as asked when none is found.
std::wstring EntryName(const std::wstring& full, size_t separator) {
    // Normalized final paths hold long names, so an entry asked for as "PROGRA~1" would otherwise
    // look like a different one.
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(full.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return full.substr(separator + 1);
    FindClose(search);
    return entry.cFileName;
}

// The path with its short names spelt long, as the folders hold them; nothing
// when it cannot be asked (a level not there).
std::optional<std::wstring> LongPath(const std::wstring& path) {
    const DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring spelt(size, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), spelt.data(), size);
    if (length == 0 || length >= size) return std::nullopt;
    spelt.resize(length);
    return spelt;
}

// Whether the handle is the entry that the path names: where it ended up is
// that path, through no link (a final path goes through none), letter case and
// short names aside.
bool IsEntryAt(HANDLE handle, const std::wstring& path) {
    const std::optional<std::wstring> final = FinalPath(handle);
    if (!final) return false;
    if (SamePath(*final, path)) return true;
    const std::optional<std::wstring> spelt = LongPath(path);
    return spelt && SamePath(*final, *spelt);
}

std::wstring JoinedPath(std::wstring folder, const std::wstring& name) {
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder + name;
}

// The folder as the path names it, from where its root really is: a drive
// that is another name of a folder (subst) or of a share (a network drive)
// is taken as it is given, and only the folders below it count.
std::wstring WhereFolderIs(const EntryInFolder& parts) {
    std::optional<std::wstring> root = FinalFolderPath(Widen(parts.root));
    if (!root) return Widen(parts.folder);
    if (parts.folder.size() == parts.root.size()) return *root;
    return JoinedPath(*root, Widen(std::string_view(parts.folder).substr(parts.root.size())));
}

bool SetAttributes(HANDLE file, DWORD attributes) {
    // Times of 0 are left as they are.
    FILE_BASIC_INFO basic = {};
    // An attribute value of 0 also means "leave as it is" here, so clearing the last attribute has
    // to be written as FILE_ATTRIBUTE_NORMAL.
    basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

}  // namespace

OpenedEntry::OpenedEntry(const std::string& path, DWORD access, DWORD share, DWORD flags)
    : file_(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                        flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)),
      path_(path) {}

std::optional<std::wstring> FinalFolderPath(const std::wstring& folder) {
    // Links are followed on purpose here: the flag for opening a reparse point is left out.
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all.
    UniqueFile opened(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!opened) return std::nullopt;
    return FinalPath(opened.Get());
}

bool FollowedLink(HANDLE handle, const std::string& path) {
    // What cannot be asked is taken as the system opened it: as itself.
    const std::optional<std::wstring> final = FinalPath(handle);
    const std::optional<std::wstring> asked = FullPath(Widen(path));
    if (!final || !asked || SamePath(*asked, *final)) return false;
    // The folder's own final path, and the name the folder holds: a link that
    // was followed ends elsewhere, or under another name.
    const size_t separator = asked->find_last_of(L'\\');
    if (separator == std::wstring::npos) return false;
    std::optional<std::wstring> place = FinalFolderPath(asked->substr(0, separator + 1));
    // The paths are already known to differ, so a folder that cannot be opened counts as a
    // followed link.
    if (!place) return true;
    // A drive root comes back with its backslash, "C:\", other folders without one.
    if (place->empty() || place->back() != L'\\') *place += L'\\';
    return !SamePath(*place + EntryName(*asked, separator), *final);
}

bool OpenedEntry::IsLink() const {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(file_.Get(), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The number of hard links to the file; 0 when the question fails.
DWORD OpenedEntry::Names() const {
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(file_.Get(), FileStandardInfo, &standard, sizeof standard))
        return 0;
    return standard.NumberOfLinks;
}

bool OpenedEntry::IsPlainFile() const {
    EntryFacts facts;
    facts.reparsePoint = IsLink();
    facts.followed = Followed();
    facts.names = Names();
    // The bare name would find this member and not the free function that takes the facts.
    return qs::IsPlainFile(facts);
}

UniqueFile OpenFileToRewrite(const std::string& path) {
    const std::optional<EntryInFolder> parts = SplitFullPath(path, AnsiLeadBytes());
    if (!parts || parts->name == "." || parts->name == "..") {
        SetLastError(ERROR_INVALID_NAME);
        return {};
    }
    const std::wstring folderPath = Widen(parts->folder);
    const std::wstring name = Widen(parts->name);
    // Held against renaming while the file is looked for in it; files are made
    // in it by its handle (FILE_ADD_FILE).
    UniqueFile folder(
        CreateFileW(folderPath.c_str(), FILE_TRAVERSE | FILE_ADD_FILE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder) return {};
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(folder.Get(), &info)) return {};
    // Windows opens a junction or a link to a folder as itself, with its
    // reparse point; Wine follows it all the same, to a place of another name.
    EntryFacts folderFacts;
    folderFacts.reparsePoint = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    folderFacts.followed =
        !IsEntryAt(folder.Get(), folderPath) && !IsEntryAt(folder.Get(), WhereFolderIs(*parts));
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || !qs::IsPlainFile(folderFacts)) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return {};
    }
    const std::optional<std::wstring> place = FinalPath(folder.Get());
    if (!place) return {};

    bool made = false;
    UniqueFile file = OpenFileIn(folder.Get(), std::wstring_view(name), FileInFolder::kOpenToWrite);
    if (!file && GetLastError() == ERROR_FILE_NOT_FOUND) {
        file = OpenFileIn(folder.Get(), std::wstring_view(name), FileInFolder::kCreateReadable);
        made = static_cast<bool>(file);
    }
    if (!file) return {};
    FILE_STANDARD_INFO standard;
    FILE_BASIC_INFO basic;
    EntryFacts facts;
    if (GetFileType(file.Get()) == FILE_TYPE_DISK &&
        GetFileInformationByHandleEx(file.Get(), FileStandardInfo, &standard, sizeof standard) &&
        GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic) &&
        !standard.Directory) {
        facts.reparsePoint = (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        facts.names = standard.NumberOfLinks;
        facts.followed = !IsEntryAt(file.Get(), JoinedPath(*place, name));
    } else {
        facts.followed = true;
    }
    if (!qs::IsPlainFile(facts)) {
        // What was made for nothing goes again: it lies in the folder named.
        if (made) {
            FILE_DISPOSITION_INFO dispose = {TRUE};
            (void)SetFileInformationByHandle(file.Get(), FileDispositionInfo, &dispose,
                                             sizeof dispose);
        }
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return {};
    }
    FILE_END_OF_FILE_INFO end = {};
    if (!made && !SetFileInformationByHandle(file.Get(), FileEndOfFileInfo, &end, sizeof end))
        return {};
    return file;
}

bool IsLinkInFilesPlace(const std::string& path) {
    // Access 0 asks for no right to the contents, which is enough to query the entry. An entry
    // that cannot be opened gives false.
    OpenedEntry entry(path, 0);
    return entry && (entry.IsLink() || entry.Followed());
}

EntryDeletion DeleteFileEntry(const std::string& path, DWORD attributes) {
    EntryFacts facts;
    facts.reparsePoint = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    facts.readOnlyOrHidden = (attributes & kAttributesClearedForDeletion) != 0;
    // The attribute rights are requested only where clearing may be needed, so other deletions do
    // not fail for lack of them. A link's own attributes are not cleared.
    const bool mayClear = facts.readOnlyOrHidden && !facts.reparsePoint;
    OpenedEntry entry(path, DELETE | (mayClear ? FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES : 0));
    if (!entry) return EntryDeletion::kNotDeleted;
    facts.followed = entry.Followed();
    // Asked only where the answer counts: each question is a request to Wine's
    // server.
    if (mayClear && !facts.followed) facts.names = entry.Names();
    const EntryDeletionRule rule = DeletionRuleFor(facts);
    switch (rule) {
        case EntryDeletionRule::kLeaveLink:
            SetLastError(ERROR_CANT_ACCESS_FILE);
            return EntryDeletion::kLink;
        // Attributes belong to the file and not to one of its names, so clearing them here would
        // show under its other hard links too.
        case EntryDeletionRule::kLeaveSharedFile:
            SetLastError(ERROR_ACCESS_DENIED);
            return EntryDeletion::kNotDeleted;
        case EntryDeletionRule::kClearThenDelete:
            if (!SetAttributes(entry.Get(), attributes & ~kAttributesClearedForDeletion))
                return EntryDeletion::kNotDeleted;
            break;
        case EntryDeletionRule::kDelete:
        case EntryDeletionRule::kDeleteAsLink:
            break;
    }
    // This only marks the file: its name goes when the last handle closes, the one held by entry
    // included.
    FILE_DISPOSITION_INFO dispose = {TRUE};
    if (SetFileInformationByHandle(entry.Get(), FileDispositionInfo, &dispose, sizeof dispose))
        return EntryDeletion::kDeleted;
    // In use: it stays as it was found.
    const DWORD error = GetLastError();
    if (rule == EntryDeletionRule::kClearThenDelete) (void)SetAttributes(entry.Get(), attributes);
    SetLastError(error);
    return EntryDeletion::kNotDeleted;
}

EntryDeletion DeleteFileEntryAt(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (!Exists(attributes) || IsFolder(attributes)) return EntryDeletion::kNotDeleted;
    // With both bits masked out, DeleteFileEntry sees nothing to clear, so a read-only file keeps
    // its attribute and the system refuses to delete it.
    return DeleteFileEntry(path, attributes & ~kAttributesClearedForDeletion);
}

AttributeClearing ClearAttributesOfEntry(const std::string& path, DWORD attributes) {
    OpenedEntry entry(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (!entry) return AttributeClearing::kNotCleared;
    EntryFacts facts;
    // Set without a look at the attributes, so that the rule is chosen as for a file that needs
    // clearing; nothing is deleted here.
    facts.readOnlyOrHidden = true;
    facts.followed = entry.Followed();
    if (!facts.followed) facts.names = entry.Names();
    switch (DeletionRuleFor(facts)) {
        case EntryDeletionRule::kLeaveLink:
            return AttributeClearing::kLink;
        case EntryDeletionRule::kLeaveSharedFile:
            return AttributeClearing::kNotCleared;
        default:
            break;
    }
    // The other bits are written back as the caller gave them, so they must be the file's current
    // ones.
    return SetAttributes(entry.Get(), attributes & ~kAttributesClearedForDeletion)
               ? AttributeClearing::kCleared
               : AttributeClearing::kNotCleared;
}

}  // namespace qs
