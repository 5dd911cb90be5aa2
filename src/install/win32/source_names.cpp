#include "install/win32/source_names.h"

#include <windows.h>

#include <algorithm>

#include "base/win32/ansi_code_page.h"
#include "base/win32/code_pages.h"
#include "base/win32/handles.h"
#include "base/win32/ntdll_function.h"

namespace qs {
namespace {

// The names of a folder are read at the second name asked of it: one name is
// cheaper to search for than a large folder is to read.
constexpr int kAskedBeforeReading = 2;

using UpcaseFunction = WCHAR NTAPI(WCHAR);

// The system's own upper case, which file names are compared in.
UpcaseFunction* Upcase() {
    static UpcaseFunction* const upcase = NtdllFunction<UpcaseFunction>("RtlUpcaseUnicodeChar");
    return upcase;
}

// FNV-1a over the name's characters in upper case: names that differ in
// letter case alone have one hash.
uint64_t FoldedHash(std::string_view name) {
    UpcaseFunction* const upcase = Upcase();
    uint64_t hash = 14695981039346656037ull;
    for (const wchar_t c : Widen(name)) {
        hash ^= static_cast<uint16_t>(upcase(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    const std::wstring wideA = Widen(a);
    const std::wstring wideB = Widen(b);
    return !wideA.empty() &&
           CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

// Whether a search for the name means the entry of that name alone: not a
// pattern, not the folder itself or its parent, and not a name that the
// system trims (trailing dots and spaces) before it searches.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.back() == '.' || name.back() == ' ') return false;
    return name.find_first_of("*?<>\"\\/:") == std::string_view::npos;
}

}  // namespace

std::optional<SourceNames::Entry> SourceNames::Find(const std::string& folder,
                                                    std::string_view name) {
    if (!IsPlainName(name) || Upcase() == nullptr) return std::nullopt;
    if (folder != folder_) {
        folder_ = folder;
        asked_ = 0;
        listed_ = false;
        names_.clear();
        entries_.clear();
        index_.clear();
    }
    if (!listed_) {
        if (++asked_ < kAskedBeforeReading) return std::nullopt;
        listed_ = Read(folder);
        if (!listed_) {
            asked_ = 0;  // asked again after as many more names
            return std::nullopt;
        }
    }
    return Lookup(name);
}

bool SourceNames::Read(const std::string& folder) {
    const std::string pattern = JoinPath(folder, "*");
    if (!FitsPathBuffer(pattern)) return false;
    WIN32_FIND_DATAA found;
    UniqueFind search(FindFirstFileA(pattern.c_str(), &found));
    if (!search) return false;
    auto add = [this](std::string_view name) {
        const auto offset = static_cast<uint32_t>(names_.size());
        names_.append(name);
        names_.push_back('\0');
        return offset;
    };
    do {
        const std::string_view longName = found.cFileName;
        if (longName == "." || longName == "..") continue;
        const std::string_view shortName = found.cAlternateFileName;
        const auto entry = static_cast<uint32_t>(entries_.size());
        Listed listed = {add(longName), 0, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                         (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow};
        index_.emplace_back(FoldedHash(longName), entry);
        if (!shortName.empty()) {
            listed.shortName = add(shortName);
            index_.emplace_back(FoldedHash(shortName), entry);
        } else {
            listed.shortName = listed.longName;
        }
        entries_.push_back(listed);
    } while (FindNextFileA(search.Get(), &found));
    if (GetLastError() != ERROR_NO_MORE_FILES) {
        names_.clear();
        entries_.clear();
        index_.clear();
        return false;
    }
    std::sort(index_.begin(), index_.end());
    return true;
}

std::optional<SourceNames::Entry> SourceNames::Lookup(std::string_view name) const {
    const uint64_t hash = FoldedHash(name);
    auto match = std::lower_bound(index_.begin(), index_.end(), std::make_pair(hash, uint32_t{0}));
    // A long name that matches goes before a short one: a search returns the
    // entry whose long name it is.
    std::optional<Entry> byShortName;
    for (; match != index_.end() && match->first == hash; ++match) {
        const Listed& listed = entries_[match->second];
        const std::string_view longName(names_.c_str() + listed.longName);
        const std::string_view shortName(
            listed.shortName == listed.longName ? "" : names_.c_str() + listed.shortName);
        if (SameNameIgnoringCase(longName, name))
            return Entry{std::string(longName), std::string(shortName), listed.folder,
                         listed.bytes};
        if (!byShortName && !shortName.empty() && SameNameIgnoringCase(shortName, name)) {
            byShortName =
                Entry{std::string(longName), std::string(shortName), listed.folder, listed.bytes};
        }
    }
    return byShortName;
}

}  // namespace qs
