#!/usr/bin/env python3
"""Makes a setup package of N product files for the benchmarks.

    bench/make_package.py N OUTPUT --setup setup.exe --product Qshot6.exe [--seed S]

OUTPUT/package/ is an unpacked setup package as a publisher ships it: setup.exe,
the product's stand-in Qshot6.exe, the install script QshUnInst.log and N
generated files. OUTPUT/floor.txt lists the same layout for the floor program
(bench/floor.cpp), which copies and deletes exactly what setup does:

    D folder              a folder made in the installation folder, in order
    C source|target       a file copied from the package into the installation

The mix is that of a real product: a few large files, a few hundred kilobyte
libraries, and many small ones (icons, help pages, presets) in sub-folders of
at most kFilesPerFolder files each, so that adding files adds folders, as it
does in a real product. The script uses every kind of copy line:

    File Copy: readme.txt                         single files in the root
    Make Dir: plugins / Make Dir: plugins\\p0001  folders, one level a line (a parent is
                                                  named again after its sub-folders,
                                                  for the uninstaller)
    File Copy: plugins\\p0001\\*.flt                patterns, two per folder
    File Copy: x64\\r0001\\lib0001.dll > bin\\r0001\\lib0001.dll
                                                  renames (10 % of the files)

Other shapes (--shape) put N small files (1 to 8 KiB) into the installation
the way publishers write scripts, to show how the cost per file grows with the
script's shape:

    pattern   File Copy: data\\*.dat                 one pattern, one folder of N files
    lines     File Copy: data\\f00001.dat            one line per file, one folder
    spread    File Copy: d04\\f00081.dat             one line per file over 100 folders

OUTPUT/installer.nsi is the same work for NSIS (makensis, amd64, uncompressed
unless --nsis-compressor names one: bench/sfx compresses it with zlib to set
it against the single file):
the same files into a folder of its own, an uninstaller written, a program group
of four shortcuts and a desktop shortcut, the product's key, its application
path and its Add/Remove Programs entry. bench/run builds it with makensis and
runs it with /S and /D=folder.

The same N, shape and seed always give the same package.
"""

import argparse
import os
import random
import shutil
import sys

FILES_PER_FOLDER = 200  # a sub-folder of the product never holds more
LARGE_SIZES = [16 << 20, 4 << 20, 1 << 20]  # the few large files
MEDIUM_SHARE = 0.02  # libraries of 64 to 256 KiB
RENAMED_SHARE = 0.10  # files copied by "source > target" lines
ROOT_SHARE = 0.01  # single files in the root, one line each
FIXED_FILES = ("Qshot6.exe", "setup.exe", "QshUnInst.log")
SHAPES = ("mixed", "pattern", "lines", "spread")
SPREAD_FOLDERS = 100  # the folders of the "spread" shape
SHAPE_SIZES = (1 << 10, 8 << 10)  # the small files of the other shapes

# NSIS puts its installation beside setup's, under names of its own, so the two
# never meet: a folder, a program group, a desktop shortcut and registry keys.
NSIS_NAME = "Quillshot 6 NSIS"
NSIS_SHORTCUTS = (  # as setup's program group: the product, help, readme, uninstaller
    ("Quillshot 6", "Qshot6.exe"),
    ("Quillshot 6 Help", "Qshot6Man.chm"),
    ("Read about Quillshot 6", "readme.txt"),
    ("Uninstall Quillshot 6", "Uninst.exe"),
)


class Package:
    def __init__(self, root, rng):
        self.root = root
        self.rng = rng
        self.script = []
        self.floor = []
        self.nsis = []  # the installer section's file lines, in order
        self.nsis_folder = None
        self.files = 0
        self.bytes = 0

    def write(self, relative, size):
        path = os.path.join(self.root, *relative.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(self.rng.randbytes(size))
        self.files += 1
        self.bytes += size

    def small_size(self):
        # Log-uniform from 100 bytes to 32 KiB: most files are small.
        return int(100 * (32768 / 100) ** self.rng.random())

    def medium_size(self):
        return self.rng.randint(64 << 10, 256 << 10)

    def mixed_size(self):
        return self.medium_size() if self.rng.random() < MEDIUM_SHARE else self.small_size()

    def shape_size(self):
        low, high = SHAPE_SIZES
        return int(low * (high / low) ** self.rng.random())

    def make_dir(self, folder):
        self.script.append(f"Make Dir: {folder}")
        self.floor.append(f"D {folder}")

    def copy_line(self, payload):
        self.script.append(f"File Copy: {payload}")

    def placed(self, source, target, nsis=True):
        """A file setup places; NSIS installs it too unless a pattern line said so."""
        self.floor.append(f"C {source}|{target}")
        if not nsis:
            return
        folder, _, name = target.rpartition("\\")
        self.nsis_output(folder)
        source_path = "package/" + source.replace("\\", "/")
        if source.rpartition("\\")[2] == name:
            self.nsis.append(f'  File "{source_path}"')
        else:
            self.nsis.append(f'  File "/oname={name}" "{source_path}"')

    def nsis_output(self, folder):
        if folder != self.nsis_folder:
            self.nsis.append(f'  SetOutPath "$INSTDIR{chr(92) + folder if folder else ""}"')
            self.nsis_folder = folder

    def nsis_pattern(self, pattern):
        folder, _, _ = pattern.rpartition("\\")
        self.nsis_output(folder)
        self.nsis.append(f'  File "package/{pattern.replace(chr(92), "/")}"')


def split(total, size):
    """Chunks of at most `size` that add up to `total`."""
    chunks = []
    while total > 0:
        chunks.append(min(size, total))
        total -= chunks[-1]
    return chunks


def mixed(package, count):
    large = min(len(LARGE_SIZES), count)
    renamed = int(count * RENAMED_SHARE)
    rooted = max(1, int(count * ROOT_SHARE)) if count > large else 0
    patterned = count - large - renamed - rooted
    assert patterned >= 0, "too few files for the mix"

    # Single files in the root, one line each; the large ones among them in data\.
    for i in range(rooted):
        name = f"readme{i:04d}.txt"
        package.write(name, package.small_size())
        package.copy_line(name)
        package.placed(name, name)
    if large:
        package.make_dir("data")
        for i, size in enumerate(LARGE_SIZES[:large]):
            name = f"data\\content{i}.pak"
            package.write(name, size)
            package.copy_line(name)
            package.placed(name, name)

    # Patterns: folders of plugins, two extensions each, two patterns a folder.
    if patterned:
        package.make_dir("plugins")
    for f, files in enumerate(split(patterned, FILES_PER_FOLDER)):
        folder = f"plugins\\p{f:04d}"
        package.make_dir(folder)
        names = []
        for i in range(files):
            extension = "flt" if i % 3 else "ini"
            names.append(f"{folder}\\item{i:04d}.{extension}")
            package.write(names[-1], package.mixed_size())
        for extension in ("flt", "ini"):
            matching = [n for n in names if n.endswith("." + extension)]
            if not matching:
                continue
            package.copy_line(f"{folder}\\*.{extension}")
            package.nsis_pattern(f"{folder}\\*.{extension}")
            for name in matching:
                package.placed(name, name, nsis=False)

    # Renames: platform libraries from x64\ into bin\, one line a file.
    if renamed:
        package.make_dir("bin")
    for f, files in enumerate(split(renamed, FILES_PER_FOLDER)):
        target_folder = f"bin\\r{f:04d}"
        package.make_dir(target_folder)
        for i in range(files):
            source = f"x64\\r{f:04d}\\lib{i:04d}.dll"
            target = f"{target_folder}\\lib{i:04d}.dll"
            package.write(source, package.mixed_size())
            package.copy_line(f"{source} > {target}")
            package.placed(source, target)

    # The uninstaller removes logged folders in the order of their lines, when
    # they are empty: a parent is named again after its sub-folders, so that it
    # is empty when its second line comes.
    for parent in ("plugins", "bin"):
        if f"Make Dir: {parent}" in package.script:
            package.script.append(f"Make Dir: {parent}")


def one_folder(package, count, pattern):
    package.make_dir("data")
    names = [f"data\\f{i:05d}.dat" for i in range(count)]
    for name in names:
        package.write(name, package.shape_size())
    if pattern:
        package.copy_line("data\\*.dat")
    # NSIS gets the wildcard for both shapes: makensis compiles it into one
    # instruction per file, which is the installer that one line per file gives
    # too; 20,000 lines into one folder did not compile within 23 minutes (each
    # line searches the package's folder for its file).
    package.nsis_pattern("data\\*.dat")
    for name in names:
        if not pattern:
            package.copy_line(name)
        package.placed(name, name, nsis=False)


def spread(package, count):
    folders = [f"d{f:02d}" for f in range(SPREAD_FOLDERS)]
    for folder in folders:
        package.make_dir(folder)
    # Folder by folder, as a product's file list sorted by path names them.
    for i in range(count):
        name = f"{folders[i * SPREAD_FOLDERS // count]}\\f{i:05d}.dat"
        package.write(name, package.shape_size())
        package.copy_line(name)
        package.placed(name, name)


def write_nsis(package, output, compressor=None):
    """The NSIS installer that does the same work as setup with this package."""
    uninstall_key = f"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{NSIS_NAME}"
    lines = [
        "; Made by bench/make_package.py: the same work as setup.exe -s with this package.",
        "Unicode true",
        "Target amd64-unicode",
        # As setup's package folder: the files as they are; or as its single file.
        f"SetCompressor {compressor}" if compressor else "SetCompress off",
        "CRCCheck off",  # setup checks no checksum of its package either
        f'Name "{NSIS_NAME}"',
        'OutFile "nsis-setup.exe"',
        f'InstallDir "$PROGRAMFILES32\\{NSIS_NAME}"',
        "RequestExecutionLevel admin",
        "SilentInstall silent",
        "",
        "Section",
        "  SetShellVarContext all",  # a silent setup installs for everyone
        "  SetRegView 32",  # setup is a 32-bit program: the same registry view
        '  SetOutPath "$INSTDIR"',
        '  File "package/Qshot6.exe"',
    ]
    lines += package.nsis
    lines += [
        '  WriteUninstaller "$INSTDIR\\Uninst.exe"',
        f'  CreateDirectory "$SMPROGRAMS\\{NSIS_NAME}"',
    ]
    for name, target in NSIS_SHORTCUTS:
        lines.append(f'  CreateShortcut "$SMPROGRAMS\\{NSIS_NAME}\\{name}.lnk" '
                     f'"$INSTDIR\\{target}"')
    lines += [
        f'  CreateShortcut "$DESKTOP\\{NSIS_NAME}.lnk" "$INSTDIR\\Qshot6.exe"',
        f'  WriteRegStr HKLM "Software\\Brackenfold\\{NSIS_NAME}" "AllUsers" "B"',
        f'  WriteRegStr HKLM "Software\\Brackenfold\\{NSIS_NAME}" "Path" "$INSTDIR"',
        f'  WriteRegStr HKLM "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\'
        f'{NSIS_NAME}.exe" "" "$INSTDIR\\Qshot6.exe"',
    ]
    for name, value in (("Contact", "Support"), ("DisplayName", NSIS_NAME),
                        ("DisplayVersion", "6.30.02"),
                        ("Publisher", "Brackenfold Technology LLC"),
                        ("UninstallString", '"$INSTDIR\\Uninst.exe"'),
                        ("URLInfoAbout", "https://example.invalid/")):
        value = value.replace('"', '$\\"')
        lines.append(f'  WriteRegStr HKLM "{uninstall_key}" "{name}" "{value}"')
    lines += [
        "SectionEnd",
        "",
        'Section "Uninstall"',
        '  RMDir /r "$INSTDIR"',
        "SectionEnd",
    ]
    with open(os.path.join(output, "installer.nsi"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def make(count, output, setup, product, seed, shape="mixed", compressor=None):
    rng = random.Random(seed)
    root = os.path.join(output, "package")
    if os.path.exists(root):
        shutil.rmtree(root)
    os.makedirs(root)
    package = Package(root, rng)

    # The install folder is made by the first copy without ">": the product.
    shutil.copyfile(product, os.path.join(root, "Qshot6.exe"))
    shutil.copyfile(setup, os.path.join(root, "setup.exe"))
    package.copy_line("Qshot6.exe")
    package.floor.append("C Qshot6.exe|Qshot6.exe")
    package.copy_line("setup.exe > QshUnInst.exe")
    package.floor.append("C setup.exe|QshUnInst.exe")

    if shape == "mixed":
        mixed(package, count)
    elif shape == "spread":
        spread(package, count)
    else:
        one_folder(package, count, pattern=shape == "pattern")

    # A line that setup skips and the uninstaller acts on, as real scripts have.
    package.script.append("File Del: QsOld.dll | replaced in 6.30")
    with open(os.path.join(root, "QshUnInst.log"), "w", newline="\r\n") as f:
        f.write("\n".join(package.script) + "\n")
    # Setup copies its script into the installation as the uninstall log.
    package.floor.append("C QshUnInst.log|QshUnInst.log")
    with open(os.path.join(output, "floor.txt"), "w", newline="\n") as f:
        f.write("\n".join(package.floor) + "\n")
    write_nsis(package, output, compressor)
    return package


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("count", type=int, help="number of product files besides the fixed ones")
    parser.add_argument("output")
    parser.add_argument("--setup", required=True, help="setup.exe to put into the package")
    parser.add_argument("--product", required=True, help="the product's Qshot6.exe")
    parser.add_argument("--shape", choices=SHAPES, default="mixed",
                        help="how the script names the files (default: mixed)")
    parser.add_argument("--seed", type=int, default=6302)
    parser.add_argument("--nsis-compressor", choices=("zlib", "bzip2", "lzma"),
                        help="compress the NSIS installer's files (default: stored)")
    args = parser.parse_args()
    if args.count < 4:
        sys.exit("at least 4 files")
    package = make(args.count, args.output, args.setup, args.product, args.seed, args.shape,
                   args.nsis_compressor)
    print(f"{package.files} files, {package.bytes / 2**20:.1f} MiB, "
          f"{len(package.script)} script lines")


if __name__ == "__main__":
    main()
