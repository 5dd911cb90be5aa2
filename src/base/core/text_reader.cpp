/*
 * Filters the byte source in layers: GetRawByte refills the buffer and latches ended_, so the
 * source is not asked again after the end; GetChar folds line ends; NextPiece collects until a
 * line end or the limit.
 */
#include "base/core/text_reader.h"

namespace qs {
namespace {

constexpr int kEndOfFile = -1;

}  // namespace

TextReader::TextReader(ByteSource source, size_t maxPiece)
    : source_(std::move(source)), maxPiece_(maxPiece) {}

int TextReader::GetRawByte() {
    if (ended_) return kEndOfFile;
    if (position_ == size_) {
        size_ = source_(buffer_, sizeof buffer_);
        position_ = 0;
        // A source that claims more than it was given has nothing trustworthy left.
        if (size_ == 0 || size_ > sizeof buffer_) {
            ended_ = true;
            return kEndOfFile;
        }
    }
    char c = buffer_[position_++];
    if (c == kCtrlZ) {
        ended_ = true;
        return kEndOfFile;
    }
    // The cast keeps a byte 0xFF at 255; as a signed char it would become -1 and pass for the end.
    return static_cast<unsigned char>(c);
}

int TextReader::GetChar() {
    int c;
    if (pending_ != -1) {
        c = pending_;
        pending_ = -1;
    } else {
        c = GetRawByte();
    }
    if (c != '\r') return c;
    int next = GetRawByte();
    if (next == '\n') return '\n';
    // At the end next is -1, which leaves pending_ empty; the next call gets -1 again through
    // ended_.
    pending_ = next;  // a lone CR stays in the text
    return '\r';
}

std::optional<std::string> TextReader::NextPiece() {
    std::string piece;
    while (piece.size() < maxPiece_) {
        int c = GetChar();
        if (c == kEndOfFile) break;
        piece.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    if (piece.empty()) return std::nullopt;
    return piece;
}

}  // namespace qs
