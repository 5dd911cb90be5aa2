#include "base/win32/restart_operations.h"

#include <windows.h>

#include <functional>
#include <vector>

#include "base/core/restart_queue.h"
#include "base/core/wininit_section.h"
#include "base/win32/code_pages.h"
#include "base/win32/file_attributes.h"
#include "base/win32/file_entry.h"
#include "base/win32/handles.h"

namespace qs {
namespace {

// Where the system keeps its delayed moves; not redirected for 32-bit programs.
constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingOperations[] = L"PendingFileRenameOperations";

// A path as the queue is searched for it: whole, in capitals (names differ in
// letter case only are one name).
std::wstring NameKey(std::wstring_view path) {
    std::wstring key(path);
    if (!key.empty()) CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

UniqueKey OpenSessionManager(REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, access | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS) {
        return {};
    }
    return UniqueKey(key);
}

// The delayed moves, when they are a list of moves.
std::optional<std::vector<QueuedOperation>> ReadDelayedMoves(HKEY key) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, kPendingOperations, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_MULTI_SZ) {
        return std::nullopt;
    }
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, kPendingOperations, nullptr, &type,
                         reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.resize(size / sizeof(wchar_t));
    return ReadQueuedOperations(value);
}

// The [rename] section of the profile file, as far as its buffer holds it.
std::string ReadWininitSection(const char* profileFile = kWininitFile) {
    std::string section(kRenameSectionSize, '\0');
    const DWORD length = GetPrivateProfileSectionA("rename", section.data(),
                                                   static_cast<DWORD>(section.size()), profileFile);
    section.resize(length);
    return section;
}

// Takes off both queues what waits for the names the predicate accepts, and
// deletes the files that were to take them.
void Cancel(const std::function<bool(std::wstring_view)>& isTarget) {
    std::vector<std::string> leftovers;
    if (UniqueKey key = OpenSessionManager(KEY_QUERY_VALUE | KEY_SET_VALUE)) {
        if (std::optional<std::vector<QueuedOperation>> queue = ReadDelayedMoves(key.Get())) {
            auto cancelled = CancelFor(*queue, isTarget);
            if (cancelled.changed) {
                const std::wstring value = QueuedOperationsValue(cancelled.kept);
                if (cancelled.kept.empty()) {
                    (void)RegDeleteValueW(key.Get(), kPendingOperations);
                } else {
                    (void)RegSetValueExW(key.Get(), kPendingOperations, 0, REG_MULTI_SZ,
                                         reinterpret_cast<const BYTE*>(value.data()),
                                         static_cast<DWORD>(value.size() * sizeof(wchar_t)));
                }
                // One that the process's code page cannot name stays where it
                // is: a copy of setup's beside the file, which nothing moves.
                for (const std::wstring& leftover : cancelled.leftovers) {
                    if (std::optional<std::string> path = NarrowPath(leftover))
                        leftovers.push_back(*path);
                }
            }
        }
    }
    const std::string section = ReadWininitSection();
    if (!section.empty()) {
        auto cancelled = CancelInSection(
            section, [&isTarget](std::string_view path) { return isTarget(Widen(path)); });
        if (cancelled && cancelled->changed &&
            WritePrivateProfileSectionA("rename", cancelled->kept.data(), kWininitFile)) {
            leftovers.insert(leftovers.end(), cancelled->leftovers.begin(),
                             cancelled->leftovers.end());
        }
    }
    // Only now, with nothing left on the queue that would delete the name they
    // were to take. One in use goes at the restart; a link is left as it is.
    for (const std::string& leftover : leftovers) {
        const DWORD attributes = GetFileAttributesA(leftover.c_str());
        if (!Exists(attributes) || IsFolder(attributes)) continue;
        if (DeleteFileEntry(leftover, attributes) == EntryDeletion::kNotDeleted)
            (void)DeleteAtRestart(leftover);
    }
}

}  // namespace

bool AddWininitEntry(const std::string& profileFile, const std::optional<std::string>& entry) {
    if (!entry) return false;
    std::optional<std::string> block =
        AppendRenameEntry(ReadWininitSection(profileFile.c_str()), *entry);
    if (!block) return false;
    return WritePrivateProfileSectionA("rename", block->data(), profileFile.c_str()) != FALSE;
}

bool DeleteAtRestart(const std::string& path) {
    if (MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
    return AddWininitEntry(kWininitFile, DeletionEntry(path));
}

void CancelDeletionAtRestart(const std::string& path) {
    const std::wstring key = NameKey(Widen(path));
    if (key.empty()) return;
    const std::wstring below = key.back() == L'\\' ? key : key + L'\\';
    Cancel([&key, &below](std::wstring_view name) {
        const std::wstring queued = NameKey(name);
        return queued == key || queued.rfind(below, 0) == 0;
    });
}

void RenameAtRestart(const std::string& existing, const std::string& newName) {
    // Without MOVEFILE_REPLACE_EXISTING: the file at the new name is deleted by an
    // earlier request, never replaced by this one.
    if (MoveFileExA(existing.c_str(), newName.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT)) return;
    (void)AddWininitEntry(kWininitFile, RenameEntry(existing, newName));
}

bool PutBackAtRestart(const std::string& movedAside, const std::string& name) {
    return MoveFileExA(movedAside.c_str(), name.c_str(),
                       MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool RestartQueue::WaitsFor(const std::string& path) {
    if (!read_) {
        read_ = true;
        if (UniqueKey key = OpenSessionManager(KEY_QUERY_VALUE)) {
            for (const QueuedOperation& operation :
                 ReadDelayedMoves(key.Get()).value_or(std::vector<QueuedOperation>{})) {
                names_.insert(NameKey(
                    QueuedPath(operation.newName.empty() ? operation.file : operation.newName)));
            }
        }
        // Every entry's key and value, which covers both names of a move.
        const std::string section = ReadWininitSection();
        for (size_t at = 0; at < section.size();) {
            size_t end = section.find('\0', at);
            if (end == std::string::npos) end = section.size();
            const std::string_view entry(section.data() + at, end - at);
            const size_t equals = entry.find('=');
            if (equals != std::string_view::npos) {
                names_.insert(NameKey(Widen(entry.substr(0, equals))));
                names_.insert(NameKey(Widen(entry.substr(equals + 1))));
            }
            at = end + 1;
        }
    }
    return names_.count(NameKey(Widen(path))) != 0;
}

void RestartQueue::Queued(const std::string& path) {
    names_.insert(NameKey(Widen(path)));
}

void RestartQueue::CancelFor(const std::string& path) {
    const std::wstring key = NameKey(Widen(path));
    Cancel([&key](std::wstring_view name) { return NameKey(name) == key; });
    names_.erase(key);
}

void CancelWaitingIn(const std::string& folder) {
    // The folder as given, and where it really is: a setup may have named it
    // otherwise (another drive that names it, a link to it) than the
    // uninstaller's own path does.
    std::vector<std::wstring> prefixes = {Widen(folder)};
    if (std::optional<std::wstring> final = FinalFolderPath(prefixes.front()))
        prefixes.push_back(*final);
    for (std::wstring& prefix : prefixes) {
        prefix = NameKey(prefix);
        if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
    }
    Cancel([&prefixes](std::wstring_view name) {
        const std::wstring key = NameKey(name);
        for (const std::wstring& prefix : prefixes) {
            if (key.rfind(prefix, 0) == 0) return true;
        }
        return false;
    });
}

}  // namespace qs
