#!/usr/bin/env python3
"""Writes an uncompressed cabinet with the names given, as no packing tool
would write it: for the single file's tests of hostile and damaged cabinets.

    cabinet.py [--utf8] OUTPUT.cab NAME=CONTENT...
    cabinet.py [--utf8] --single-file STUB OUTPUT.exe NAME=CONTENT...

A CONTENT of @FILE is that file's bytes.

With --single-file the cabinet is appended to STUB with the trailer that
qspack writes (offset, size, CRC-32, "QSSFXCAB"), so that the stub unpacks it.
With --utf8 the names are written in UTF-8 and marked so, as libgcab writes
names beyond ASCII; otherwise each character is one byte (Latin-1). Bytes that
are no character where the test gives them are written as given.
"""
import struct
import sys
import zlib


NAME_IS_UTF = 0x80
BLOCK = 32768


def checksum(data, seed):
    """The cabinet format's checksum of a block: its 32-bit words XORed, the
    bytes that are left over taken first as the high ones."""
    whole = len(data) // 4 * 4
    for i in range(0, whole, 4):
        seed ^= struct.unpack_from("<I", data, i)[0]
    rest = 0
    for byte in data[whole:]:
        rest = (rest << 8) | byte
    return seed ^ rest


def block_checksum(data):
    return checksum(struct.pack("<HH", len(data), len(data)), checksum(data, 0))


def cabinet(entries, attributes=0x20):
    header_size, folder_size = 36, 8
    files = b""
    data = b""
    offset = 0
    for name, content in entries:
        files += struct.pack("<IIHHHH", len(content), offset, 0, 0x5A21, 0, attributes) + name + b"\0"
        data += content
        offset += len(content)
    data_start = header_size + folder_size + len(files)
    # A block holds at most 32 KiB; an empty folder still has one.
    pieces = [data[i:i + BLOCK] for i in range(0, len(data), BLOCK)] or [b""]
    blocks = b"".join(struct.pack("<IHH", block_checksum(p), len(p), len(p)) + p for p in pieces)
    total = data_start + len(blocks)
    header = struct.pack("<4sIIIIIBBHHHHH", b"MSCF", 0, total, 0, header_size + folder_size, 0,
                         3, 1, 1, len(entries), 0, 0, 0)
    folder = struct.pack("<IHH", data_start, len(pieces), 0)
    return header + folder + files + blocks


def single_file(stub, cab):
    pad = (8 - (len(stub) + len(cab) + 32) % 8) % 8
    offset = len(stub) + pad
    trailer = struct.pack("<QQII", offset, len(cab), zlib.crc32(cab), 0) + b"QSSFXCAB"
    return stub + b"\0" * pad + cab + trailer


def content_of(text):
    if text.startswith("@"):
        with open(text[1:], "rb") as f:
            return f.read()
    return text.encode()


def main():
    args = sys.argv[1:]
    encoding, attributes = "latin-1", 0x20
    if args[0] == "--utf8":
        encoding, attributes = "utf-8", 0x20 | NAME_IS_UTF
        args = args[1:]
    stub = None
    if args[0] == "--single-file":
        stub = open(args[1], "rb").read()
        args = args[2:]
    output, pairs = args[0], args[1:]
    entries = [(name.encode(encoding, "surrogateescape"), content_of(content))
               for name, content in (p.split("=", 1) for p in pairs)]
    cab = cabinet(entries, attributes)
    with open(output, "wb") as f:
        f.write(single_file(stub, cab) if stub else cab)


if __name__ == "__main__":
    main()
