// A name where a file is expected, handled as that name itself. Setup and the
// uninstaller work with administrator rights in folders that others may be
// able to write to (an installation outside Program Files, a user's Desktop,
// Downloads): a link in a file's place is never written, read or deleted
// through, and the attributes of a file that has other names (hard links) are
// never changed, since they are the other names' attributes too.
//
// Windows opens a link as itself when asked to (FILE_FLAG_OPEN_REPARSE_POINT),
// and its attributes then carry the reparse point. Wine opens what a link to a
// file points to even so, and shows it as a plain file; where the handle ended
// up (its final path) is what tells there.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "base/win32/handles.h"

namespace qs {

// Where a folder really is, through whatever links and drives its path goes
// ("C:\..." or "\\server\share\..."); nothing when it cannot be opened.
std::optional<std::wstring> FinalFolderPath(const std::wstring& folder);

// Whether a handle opened by the path is another file than the entry of that
// name (see OpenedEntry::Followed), for a handle opened otherwise.
bool FollowedLink(HANDLE handle, const std::string& path);

class OpenedEntry {
  public:
    // Opens the entry of the path as itself, with the access and sharing asked
    // (and FILE_FLAG_BACKUP_SEMANTICS in `flags` for a folder). Check the
    // object: false when it cannot be opened (GetLastError says why).
    OpenedEntry(const std::string& path, DWORD access,
                DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                DWORD flags = 0);
    explicit operator bool() const { return static_cast<bool>(file_); }
    HANDLE Get() const { return file_.Get(); }
    // The handle, for the caller to keep.
    UniqueFile Release() { return std::move(file_); }

    // Whether the handle is another file than the entry of that name: a link
    // that was followed all the same. Another spelling of the same place (letter
    // case, a short name, a drive or a folder that is another name of the one
    // the entry lies in) is no other file. One look at where the handle is; the
    // folder is opened too only when that differs from the name.
    bool Followed() const { return FollowedLink(file_.Get(), path_); }
    // Whether the entry is a link in Windows' eyes (its reparse point).
    bool IsLink() const;
    // How many names the file has; 0 when it cannot be asked.
    DWORD Names() const;
    // Whether the entry is a plain file, to be read as the file it names: no
    // link of either kind, and no other name.
    bool IsPlainFile() const;

  private:
    UniqueFile file_;
    std::string path_;
};

// Whether a link is in the file's place: one that Windows shows, or one that
// is followed all the same. An entry that is not there is none.
bool IsLinkInFilesPlace(const std::string& path);

// A file of the program's own at a path that someone else may have prepared
// (the diagnostic log that "-log" names, perhaps in Public or a shared
// folder), opened to be written anew, or made when it is not there; others may
// read it meanwhile. Nobody's file elsewhere is written or cut short through
// it. Its folder is opened as itself and held, and must be the folder that the
// path names: no link itself, and none on its way (the folder's final path is
// the path as given, letter case and short names aside), on a drive or a
// share (no device). In that folder, by its handle, the file is opened as
// itself or made new, and must be the entry of its name there and a plain
// file: no link of either kind, no other name. Only then are its contents cut
// away. Empty when not, with the system's reason in GetLastError():
// ERROR_SHARING_VIOLATION while another program has it open to write,
// ERROR_CANT_ACCESS_FILE for a link or a file with other names, and nothing
// has changed.
UniqueFile OpenFileToRewrite(const std::string& path);

enum class EntryDeletion { kDeleted, kNotDeleted, kLink };

// Deletes the file entry at the path as itself, with `attributes` as a search
// or lookup found them. A link that Windows shows goes as the link itself; one
// that was followed all the same is not deleted (kLink). A read-only or hidden
// file has those attributes cleared first, and back when it cannot be deleted;
// one of them that has other names is left as it is. kNotDeleted with the
// system's reason in GetLastError().
EntryDeletion DeleteFileEntry(const std::string& path, DWORD attributes);

// The same for a name whose attributes are not known yet, with them left as
// they are, as DeleteFile leaves them: a read-only file stays.
EntryDeletion DeleteFileEntryAt(const std::string& path);

enum class AttributeClearing { kCleared, kNotCleared, kLink };

// Clears read-only and hidden of the file entry at the path (attributes as
// found), so that a rename can replace it: not through a link that was
// followed (kLink), and not of a file that has other names (kNotCleared).
AttributeClearing ClearAttributesOfEntry(const std::string& path, DWORD attributes);

}  // namespace qs
