// Text files as the Windows C runtime reads them in text mode, a line piece at
// a time, as fgets does: CR LF becomes LF, a lone CR stays, a Ctrl-Z byte ends
// the file. The file is read as it goes, a few kilobytes at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace qs {

// Text mode takes this byte for the end of the file.
constexpr char kCtrlZ = 0x1A;

// Fills the buffer with up to `capacity` bytes of the file; 0 at its end.
using ByteSource = std::function<size_t(char* buffer, size_t capacity)>;

class TextReader {
  public:
    // Pieces hold at most maxPiece characters: fgets with a buffer of
    // maxPiece + 1 bytes.
    TextReader(ByteSource source, size_t maxPiece);

    // The next piece: the characters up to and including the next line end,
    // or maxPiece of them, whichever comes first; NUL bytes included. Nothing at
    // the end of the file.
    std::optional<std::string> NextPiece();

  private:
    int GetChar();  // the next character after CR LF translation, or -1 at the end
    int GetRawByte();

    ByteSource source_;
    size_t maxPiece_;
    char buffer_[4096];
    size_t size_ = 0;
    size_t position_ = 0;
    int pending_ = -1;  // a byte read ahead after a lone CR
    bool ended_ = false;
};

}  // namespace qs
