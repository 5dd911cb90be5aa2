#!/usr/bin/env python3
"""Writes an uncompressed cabinet with the names given, as no packing tool
would write it: for the single file's tests of hostile and damaged cabinets.

    cabinet.py OUTPUT.cab NAME=CONTENT...
    cabinet.py --single-file STUB OUTPUT.exe NAME=CONTENT...

With --single-file the cabinet is appended to STUB with the trailer that
qspack writes (offset, size, CRC-32, "QSSFXCAB"), so that the stub unpacks it.
A NAME that begins with "utf8:" is marked as UTF-8 in the cabinet (what
follows is written as the bytes given, UTF-8 or not).
"""
import os
import struct
import sys
import zlib


def cabinet(entries):
    header_size, folder_size = 36, 8
    files = b""
    data = b""
    offset = 0
    for name, content in entries:
        attributes = 0x20
        if name.startswith(b"utf8:"):
            name, attributes = name[len(b"utf8:"):], 0x20 | 0x80  # _A_NAME_IS_UTF
        files += struct.pack("<IIHHHH", len(content), offset, 0, 0x5A21, 0, attributes) + name + b"\0"
        data += content
        offset += len(content)
    data_start = header_size + folder_size + len(files)
    block = struct.pack("<IHH", 0, len(data), len(data)) + data
    total = data_start + len(block)
    header = struct.pack("<4sIIIIIBBHHHHH", b"MSCF", 0, total, 0, header_size + folder_size, 0,
                         3, 1, 1, len(entries), 0, 0, 0)
    folder = struct.pack("<IHH", data_start, 1, 0)
    return header + folder + files + block


def single_file(stub, cab):
    pad = (8 - (len(stub) + len(cab) + 32) % 8) % 8
    offset = len(stub) + pad
    trailer = struct.pack("<QQII", offset, len(cab), zlib.crc32(cab), 0) + b"QSSFXCAB"
    return stub + b"\0" * pad + cab + trailer


def main():
    args = sys.argv[1:]
    stub = None
    if args[0] == "--single-file":
        stub = open(args[1], "rb").read()
        args = args[2:]
    output, pairs = args[0], args[1:]
    entries = [(os.fsencode(p.split("=", 1)[0]), os.fsencode(p.split("=", 1)[1])) for p in pairs]
    cab = cabinet(entries)
    with open(output, "wb") as f:
        f.write(single_file(stub, cab) if stub else cab)


if __name__ == "__main__":
    main()
