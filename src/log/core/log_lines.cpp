#include "log/core/log_lines.h"

#include <cstring>

namespace qs {
namespace {

// kLineKinds lists the kinds in the order of the enum, and the value after its
// last one is no kind of the table: a kind added to the enum and the table is
// added to the list too.
constexpr bool ListsEveryKind() {
    int value = 0;
    for (LineKind kind : kLineKinds) {
        if (static_cast<int>(kind) != ++value || FactsOf(kind).kind != kind) return false;
    }
    return FactsOf(static_cast<LineKind>(value + 1)).prefix.empty();
}
static_assert(ListsEveryKind());

}  // namespace

LineReader::LineReader(Source source) : text_(std::move(source), kMaxLinePiece) {}

std::optional<std::string> LineReader::Next() {
    std::optional<std::string> piece = text_.NextPiece();
    if (!piece) return std::nullopt;
    continues_ = !lineEnded_;
    lineEnded_ = piece->back() == '\n';
    return LineFromPiece(std::move(*piece));
}

std::string LineFromPiece(std::string piece) {
    size_t length = strnlen(piece.data(), piece.size());
    while (length > 1 && static_cast<unsigned char>(piece[length - 1]) <= 32) --length;
    piece.resize(length);
    return piece;
}

LineKind ClassifyLine(std::string_view line) {
    for (LineKind kind : kLineKinds) {
        if (line.starts_with(LinePrefix(kind))) return kind;
    }
    return LineKind::None;
}

std::string_view LinePayload(std::string_view line, LineKind kind) {
    std::string_view prefix = LinePrefix(kind);
    return line.size() > prefix.size() ? line.substr(prefix.size()) : std::string_view{};
}

bool IsLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

CopyNames SplitCopyPayload(std::string_view payload) {
    size_t arrow = payload.find('>');
    if (arrow == std::string_view::npos) return {payload, std::nullopt};
    std::string_view source = payload.substr(0, arrow);
    while (!source.empty() && IsLineSpace(source.back())) source.remove_suffix(1);
    std::string_view target = payload.substr(arrow + 1);
    while (!target.empty() && IsLineSpace(target.front())) target.remove_prefix(1);
    return {source, target};
}

std::string_view RemovalName(std::string_view line, LineKind kind) {
    // An annotation cut that reaches into the prefix's own closing blank leaves
    // no name at all.
    line = line.substr(0, line.find(" | "));
    std::string_view name = LinePayload(line, kind);
    size_t arrow = name.find('>');
    if (arrow == std::string_view::npos) return name;
    name.remove_prefix(arrow + 1);
    while (!name.empty() && IsLineSpace(name.front())) name.remove_prefix(1);
    return name;
}

}  // namespace qs
