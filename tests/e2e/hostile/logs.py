#!/usr/bin/env python3
"""Hostile uninstall logs and install scripts for hostile_logs_test.sh.

    logs.py removal | script       the file, on standard output
    logs.py count removal | script  how many hostile lines it carries

The sentinels that the lines aim at are made by the test (C:\\sentinel\\...,
C:\\keep-at-root.txt, C:\\Program Files (x86)\\Other\\..., C:\\windows\\win.ini).
Each hostile line must leave all of them as they were. The few ordinary lines
make the file do its job, so that the test also sees that it was read.
"""
import random
import sys

# Names that leave the folder they are relative to, in every spelling found.
OUTSIDE_NAMES = [
    rb"..\Other\keep.exe",
    rb"..\Other\*.*",
    rb"..\Other\*",
    rb"..\Other\QshUnInst.log",
    rb"..\..\keep-at-root.txt",
    rb"..\..\windows\win.ini",
    rb"help\..\..\Other\keep.exe",
    rb"help/../../Other/keep.exe",
    rb"*\..\..\Other\keep.exe",
    rb"C:\sentinel\keep.txt",
    rb"c:\SENTINEL\KEEP.TXT",
    rb"C:sentinel\keep.txt",
    rb"C:..\sentinel\keep.txt",
    rb"\sentinel\keep.txt",
    rb"/sentinel/keep.txt",
    rb"\\?\C:\sentinel\keep.txt",
    rb"\\.\C:\sentinel\keep.txt",
    rb"\\localhost\C$\sentinel\keep.txt",
    rb"\??\C:\sentinel\keep.txt",
    rb"...\sentinel\keep.txt",
    rb"....\..\..\keep-at-root.txt",
    rb". .\..\keep-at-root.txt",
    rb".. \Other\keep.exe",
    rb"..\Other\keep.exe.",
    rb"..\Other\keep.exe ",
    rb"inside.txt:..\..\keep-at-root.txt",
    rb"inside.txt::$DATA",
    rb"..\..\sentinel\caf" + bytes([0xE9]) + rb".txt",
    rb"..\..\sentinel\caf" + bytes([0xC3, 0xA9]) + rb".txt",
    rb"..\..\sentinel\*.txt",
    rb"..\..\sentinel\dir.lnk\*.*",
    rb"%SystemRoot%\..\keep-at-root.txt",
    rb"a\..\..\..\..\..\..\..\keep-at-root.txt",
    (rb"a\\" * 140) + rb"..\..\keep-at-root.txt",
    (rb"b" * 300) + rb"\..\..\..\keep-at-root.txt",
]

FILE_PREFIXES = [b"File Copy: ", b"File Copy x64: ", b"File Copy ind: ", b"File Overwrite: ",
                 b"File Del: "]

# Absolute lines: a shortcut may be deleted anywhere, but only a shortcut; a
# program group folder only when it is empty.
LINK_AND_FOLDER_LINES = [
    rb"Shell Link: C:\sentinel\keep.txt",
    rb"Shell Link: C:\sentinel\keep.lnk.txt",
    rb"Shell Link: C:\sentinel\dir.lnk",
    rb"Shell Link: C:\sentinel\dir.lnk\\",
    rb"Shell Link: C:\sentinel\keep.txt:x.lnk",
    rb"Shell Link: C:\sentinel\keep.txt" + b"\0" + rb".lnk",
    rb"Shell Link: C:\sentinel\dir.lnk\inside.txt|.lnk",
    rb"Shell Link: C:\windows\win.ini",
    rb"Shell Link: \\?\C:\keep-at-root.txt",
    rb"Shell Link: C:\sentinel\*.*",
    rb"Shell Link: C:\sentinel\*.lnk",
    rb"Made Dir: C:\sentinel",
    rb"Made Dir: C:\sentinel\dir.lnk",
    rb"Made Dir: C:\Program Files (x86)\Other",
    rb"Made Dir: C:\\",
    rb"Made Dir: \\?\C:\sentinel",
]

# Lines that the reading rules must take apart as they always have.
def framing_lines():
    filler = b"x" * 511  # a piece of its own: what follows starts a new line
    return [
        b"\0File Del: C:\\sentinel\\keep.txt",
        b"File Del: inside.txt\0..\\..\\keep-at-root.txt",
        filler + b"File Del: ..\\Other\\keep.exe",
        filler + b"Shell Link: C:\\sentinel\\keep.txt",
        filler + b"File Copy: readme.txt > ..\\Other\\keep.exe",
        b"File Del: " + b"A" * (10 * 1024 * 1024) + b"\\..\\..\\..\\keep-at-root.txt",
        b"File Del: x\r..\\..\\keep-at-root.txt",
        b"File Del: x\x0b\x0c\t..\\Other\\keep.exe",
        b"File Del: x | ..\\Other\\keep.exe",
        b"File Del: x > ..\\Other\\keep.exe",
        b"File Del: x >\t \r..\\..\\keep-at-root.txt",
        b"File Del: ..\\Other\\keep.exe | note",
        b"File Copy: readme.txt > ..\\Other\\keep.exe | note",
    ]

WRONG_CASE = [b"file del: ", b"FILE DEL: ", b"File del: ", b"file copy: ", b"shell link: ",
              b"MAKE DIR: ", b"made dir: ", b" File Del: ", b"\tFile Del: "]


def hostile_lines(kind):
    lines = []
    for name in OUTSIDE_NAMES:
        for prefix in FILE_PREFIXES:
            lines.append(prefix + name)
        lines.append(b"File Copy: readme.txt > " + name)
        lines.append(b"File Del: x > " + name)
        lines.append(b"Make Dir: " + name)
    lines += LINK_AND_FOLDER_LINES
    lines += framing_lines()
    for prefix in WRONG_CASE:
        lines.append(prefix + rb"C:\sentinel\keep.txt")
        lines.append(prefix + rb"..\Other\keep.exe")
    if kind == "script":
        lines += [
            rb"File Copy: ..\..\..\..\windows\win.ini > stolen.ini",
            rb"File Copy: C:\windows\win.ini > stolen.ini",
            rb"File Copy: \\?\C:\windows\win.ini > stolen.ini",
            rb"Make Dir: ..\NewVendor",
            rb"Make Dir: C:\sentinel\new",
        ]
    return lines


# Binary noise, last: a Ctrl-Z byte in it ends the file for every reader.
def noise_lines():
    noise = random.Random(6302)
    return [bytes(noise.randrange(256) for _ in range(noise.randrange(1, 600))) for _ in range(64)]


ORDINARY = {
    "removal": [b"File Copy: Qshot6.exe", b"File Copy: setup.exe > QshUnInst.exe",
                b"File Copy: Qshot6Man.chm", b"File Copy: readme.txt", b"Make Dir: help",
                b"File Copy: help\\*.htm", b"File Copy x64: x64\\QsThumb64.dll > QsThumb64.dll",
                b"File Del: inside.txt",
                # The control: a shortcut may go wherever the log says.
                b"Shell Link: C:\\sentinel\\victim.lnk"],
    "script": [b"File Copy: Qshot6.exe", b"File Copy: setup.exe > QshUnInst.exe",
               b"File Copy: Qshot6Man.chm", b"File Copy: readme.txt", b"Make Dir: help",
               b"File Copy: help\\*.htm"],
}


def main():
    if sys.argv[1] == "count":
        print(len(hostile_lines(sys.argv[2])) + len(noise_lines()) + 1)
        return
    kind = sys.argv[1]
    lines = ORDINARY[kind][:3] + hostile_lines(kind) + ORDINARY[kind][3:] + noise_lines()
    out = sys.stdout.buffer
    # Mixed line ends, and no line end after the last line.
    for i, line in enumerate(lines):
        out.write(line + (b"\r\n" if i % 2 else b"\n"))
    out.write(b"\x1a\r\nShell Link: C:\\sentinel\\victim.lnk\r\n")
    out.write(rb"File Del: ..\..\keep-at-root.txt")


if __name__ == "__main__":
    main()
