/*
 * Reads a file's version resource, as four numbers or as texts, through functions of version.dll
 * looked up at run time. Each reader makes its own VersionLibrary, loads the whole block with Read
 * and looks entries up with Query, which hands out pointers into that block: it must outlive the
 * values taken from it. A missing library, function or resource shows as an empty block or a
 * failed query, and the reader then returns its empty result.
 */
#include "base/win32/file_version.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/win32/system_library.h"

namespace qs {
namespace {

// version.dll is not one of the DLLs that Windows always takes from the system
// folder, so it is loaded from there by full path instead of being imported.
class VersionLibrary {
  public:
    VersionLibrary() : module_(LoadSystemLibrary("version.dll")) {
        if (module_ == nullptr) return;
        getSize_ = reinterpret_cast<GetSizeFn>(Proc("GetFileVersionInfoSizeA"));
        getInfo_ = reinterpret_cast<GetInfoFn>(Proc("GetFileVersionInfoA"));
        query_ = reinterpret_cast<QueryFn>(Proc("VerQueryValueA"));
    }
    // A copy would free the same module a second time.
    VersionLibrary(const VersionLibrary&) = delete;
    VersionLibrary& operator=(const VersionLibrary&) = delete;
    ~VersionLibrary() {
        if (module_ != nullptr) FreeLibrary(module_);
    }

    // The whole version information block of a file; empty when it has none.
    std::vector<char> Read(const std::string& path) const {
        if (getSize_ == nullptr || getInfo_ == nullptr) return {};
        DWORD handle = 0;
        DWORD size = getSize_(path.c_str(), &handle);
        if (size == 0) return {};
        std::vector<char> block(size);
        if (!getInfo_(path.c_str(), 0, size, block.data())) return {};
        return block;
    }

    // The length comes back in bytes for the fixed information and the translation list, but in
    // characters for a text.
    bool Query(const std::vector<char>& block, const char* subBlock, void** value,
               UINT* length) const {
        return query_ != nullptr &&
               query_(const_cast<char*>(block.data()), subBlock, value, length);
    }

  private:
    using GetSizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
    using GetInfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

    void* Proc(const char* name) const {
        return reinterpret_cast<void*>(GetProcAddress(module_, name));
    }

    HMODULE module_ = nullptr;
    GetSizeFn getSize_ = nullptr;
    GetInfoFn getInfo_ = nullptr;
    QueryFn query_ = nullptr;
};

}  // namespace

ProductVersion ReadFileVersion(const std::string& path) {
    ProductVersion version;
    VersionLibrary library;
    std::vector<char> block = library.Read(path);
    void* value = nullptr;
    UINT length = 0;
    if (block.empty() || !library.Query(block, "\\", &value, &length) ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return version;
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Each DWORD packs two 16-bit parts, the higher one first: 0x00020005 in dwFileVersionMS is
    // major 2, minor 5.
    version.major = HIWORD(fixed->dwFileVersionMS);
    version.minor = LOWORD(fixed->dwFileVersionMS);
    version.build = HIWORD(fixed->dwFileVersionLS);
    version.revision = LOWORD(fixed->dwFileVersionLS);
    return version;
}

std::vector<std::string> ReadVersionStrings(const std::string& path, const char* name) {
    VersionLibrary library;
    std::vector<char> block = library.Read(path);
    if (block.empty()) return {};

    // Language and code page, as the translation list gives them.
    std::vector<std::pair<WORD, WORD>> translations;
    void* value = nullptr;
    UINT length = 0;
    if (library.Query(block, "\\VarFileInfo\\Translation", &value, &length)) {
        const auto* listed = static_cast<const WORD*>(value);
        // Two pairs take 8 bytes, which is 4 words, so i goes through 0 and 2. Testing i + 1
        // leaves out a last word that has no partner.
        for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2)
            translations.emplace_back(listed[i], listed[i + 1]);
    }
    constexpr std::pair<WORD, WORD> kCommon[] = {
        {0x0409, 1200}, {0x0409, 1252}, {0x0000, 1200}, {0x0000, 1252}};
    // Only pairs not listed yet are added, so that a text is not returned twice for the same
    // language and code page.
    for (const auto& common : kCommon) {
        if (std::find(translations.begin(), translations.end(), common) == translations.end())
            translations.push_back(common);
    }

    std::vector<std::string> texts;
    for (const auto& [language, codePage] : translations) {
        char subBlock[128];
        // The key is eight hex digits: language 0x0409 with code page 1200 (0x04b0) and the name
        // CompanyName asks for \StringFileInfo\040904b0\CompanyName.
        std::snprintf(subBlock, sizeof subBlock, "\\StringFileInfo\\%04x%04x\\%s", language,
                      codePage, name);
        if (!library.Query(block, subBlock, &value, &length) || length == 0) continue;
        const char* text = static_cast<const char*>(value);
        // The length usually counts the closing null, which must not end up in the string; where
        // there is no null, the length is the limit.
        texts.emplace_back(text, strnlen(text, length));
    }
    return texts;
}

}  // namespace qs
