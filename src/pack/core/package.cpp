/*
 * Indexes a package's entries for lookup by name and turns the bytes of its install script into
 * lines and hidden-byte reports. The constructor fills the maps once; Find, Children and
 * CaseClashes answer from them, while Read and Image go to the package's reader for bytes. The
 * index keeps a reference to the Package and pointers to its entries, so the package must outlive
 * it and its entries must stay where they are. ReadScript's result goes to ReadScriptLines and to
 * FindHiddenBytes, which scan it independently of each other.
 */
#include "pack/core/package.h"

#include <algorithm>
#include <cstring>

#include "base/core/product_files.h"
#include "base/core/text.h"
#include "base/core/text_reader.h"
#include "log/core/line_encoding.h"
#include "log/core/log_lines.h"
#include "base/core/file_names.h"

namespace qs {
namespace {

// A name with its letters in upper case, for the order of a folder's listing.
std::string Upper(std::string_view name, const LeadBytes& leadBytes) {
    std::string upper(name);
    for (size_t i = 0; i < upper.size();) {
        // Only a one-byte character is changed. The second byte of a two-byte character can have
        // the value of an ASCII letter, and changing it would make another character.
        const size_t next = leadBytes.Next(upper, i);
        if (next == i + 1 && upper[i] >= 'a' && upper[i] <= 'z')
            upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
        i = next;
    }
    return upper;
}

// Control characters count as blank, and so does empty text. The cast keeps bytes from 128 up,
// negative where char is signed, from passing as blank.
bool IsBlankText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

}  // namespace

PackageIndex::PackageIndex(const Package& package, const LeadBytes& leadBytes)
    : package_(package), leadBytes_(leadBytes) {
    // The package folder gets its list even when the package has no entries, so that it is not
    // answered as a missing folder.
    children_[""];
    for (const PackageEntry& entry : package.entries) {
        std::string key = NameKey(entry.name, leadBytes_);
        // The first entry of a key wins. With "A.txt" and then "a.txt", both spellings find the
        // first; the second goes into a clash group and into no folder's list.
        auto [found, added] = byKey_.emplace(key, &entry);
        if (!added) {
            auto clash = std::find_if(clashes_.begin(), clashes_.end(), [&](const auto& group) {
                return NameKey(group.front()->name, leadBytes_) == key;
            });
            if (clash == clashes_.end()) {
                // The group begins with the entry already in byKey_; a third entry of the same key
                // joins it through the search above.
                clashes_.push_back({found->second, &entry});
            } else {
                clash->push_back(&entry);
            }
            continue;
        }
        children_[std::string(FolderOf(key))].push_back(&entry);
        // Makes a list for a folder that holds nothing, so that Children can tell it from one that
        // does not exist. A list already filled stays as it is.
        if (entry.folder) children_[key];
    }
    for (auto& [folder, entries] : children_) {
        // Upper case matters for the characters between the cases: "AB" sorts before "A_" here,
        // while lower case would turn the two round.
        std::stable_sort(entries.begin(), entries.end(), [this](const auto* a, const auto* b) {
            return Upper(LastOf(a->name), leadBytes_) < Upper(LastOf(b->name), leadBytes_);
        });
    }
}

std::string_view PackageIndex::FolderOf(std::string_view name) const {
    size_t last = LastSeparator(name, leadBytes_);
    return last == std::string_view::npos ? std::string_view{} : name.substr(0, last);
}

std::string_view PackageIndex::LastOf(std::string_view name) const {
    size_t last = LastSeparator(name, leadBytes_);
    return last == std::string_view::npos ? name : name.substr(last + 1);
}

const PackageEntry* PackageIndex::Find(std::string_view name) const {
    auto found = byKey_.find(NameKey(name, leadBytes_));
    return found == byKey_.end() ? nullptr : found->second;
}

const std::vector<const PackageEntry*>* PackageIndex::Children(std::string_view folder) const {
    auto found = children_.find(NameKey(folder, leadBytes_));
    return found == children_.end() ? nullptr : &found->second;
}

// The sizes are compared before the cast, so a 64-bit size is not cut where size_t is narrower.
std::string PackageIndex::Read(const PackageEntry& entry, size_t limit) const {
    if (!package_.read) return {};
    size_t wanted = entry.size < limit ? static_cast<size_t>(entry.size) : limit;
    return package_.read(entry.name, 0, wanted);
}

std::optional<PeImage> PackageIndex::Image(const PackageEntry& entry) const {
    if (entry.folder || !package_.read) return std::nullopt;
    const std::string name = entry.name;
    return ReadPeImage(
        [this, name](uint64_t offset, size_t count) { return package_.read(name, offset, count); });
}

std::string ReadScript(const PackageIndex& package) {
    const PackageEntry* script = package.Find(kUninstallLogName);
    if (script == nullptr || script->folder) return {};
    return package.Read(*script, kMaxScriptBytes);
}

std::vector<ScriptLine> ReadScriptLines(std::string_view script) {
    size_t offset = 0;
    TextReader reader(
        [&](char* buffer, size_t capacity) {
            size_t n = std::min(capacity, script.size() - offset);
            std::memcpy(buffer, script.data() + offset, n);
            offset += n;
            return n;
        },
        kMaxLinePiece);

    std::vector<ScriptLine> lines;
    int number = 1;
    bool lineStart = true;
    size_t firstOfLine = 0;  // the index of the current line's first piece
    size_t length = 0;
    // A line's full length is known only at its end, so its pieces are stored with length 0 and
    // filled in here. A line of three pieces gives three entries with one number and one length.
    auto endLine = [&] {
        for (size_t i = firstOfLine; i < lines.size(); ++i) lines[i].fileLineLength = length;
        ++number;
        lineStart = true;
        length = 0;
        firstOfLine = lines.size();
    };
    // Setup reads a line marked as UTF-8, and every line of a file marked so,
    // without the mark.
    bool utf8File = false;
    while (std::optional<std::string> piece = reader.NextPiece()) {
        // Relies on NextPiece returning no empty piece, since back() needs a character.
        const bool ends = piece->back() == '\n';
        length += piece->size() - (ends ? 1 : 0);
        // Settled once, at the file's first piece, and before the piece is moved from.
        if (number == 1 && lineStart) utf8File = IsUtf8File(*piece);
        std::string text = LineFromPiece(std::move(*piece));
        if (lineStart) text = std::string(ReadMark(text, utf8File).text);
        lines.push_back({number, !lineStart, std::move(text), 0});
        lineStart = false;
        if (ends) endLine();
    }
    // Closes a last line that has no LF. After a final LF lineStart is true, and no empty line is
    // added.
    if (!lineStart) endLine();
    return lines;
}

std::vector<ScriptByte> FindHiddenBytes(std::string_view script) {
    std::vector<ScriptByte> found;
    int line = 1;
    size_t lineStart = 0;
    bool nulSeen = false, crSeen = false;
    for (size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        const size_t column = i - lineStart + 1;
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
            nulSeen = crSeen = false;
        } else if (c == '\0' && !nulSeen) {
            found.push_back({ScriptByte::Kind::Nul, line, column});
            nulSeen = true;
        } else if (c == kCtrlZ) {
            // Setup's reader ends the file here: count the lines with text after it.
            int after = 0;
            size_t start = i + 1;
            // With "b", an empty line and "c" after the Ctrl-Z, the count is 2. The "<=" admits an
            // empty rest after a final LF, which counts for nothing.
            while (start <= script.size()) {
                size_t end = script.find('\n', start);
                std::string_view rest = script.substr(
                    start, end == std::string_view::npos ? std::string_view::npos : end - start);
                if (!IsBlankText(rest)) ++after;
                if (end == std::string_view::npos) break;
                start = end + 1;
            }
            found.push_back({ScriptByte::Kind::CtrlZ, line, column, after});
            break;
        } else if (c == '\r' && !crSeen && i + 1 < script.size() && script[i + 1] != '\n') {
            // A CR without LF ends no line; it matters when text follows it on
            // the same line.
            size_t end = script.find('\n', i);
            std::string_view rest = script.substr(
                i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
            // Text behind a Ctrl-Z is not read, so it does not make the CR matter. crSeen stays
            // false when only blanks follow, and a later CR of the line is tested in its turn.
            size_t z = rest.find(kCtrlZ);
            if (!IsBlankText(rest.substr(0, z))) {
                found.push_back({ScriptByte::Kind::LoneCr, line, column});
                crSeen = true;
            }
        }
    }
    return found;
}

}  // namespace qs
