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

The same N and seed always give the same package.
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


class Package:
    def __init__(self, root, rng):
        self.root = root
        self.rng = rng
        self.script = []
        self.floor = []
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

    def make_dir(self, folder):
        self.script.append(f"Make Dir: {folder}")
        self.floor.append(f"D {folder}")

    def copy_line(self, payload):
        self.script.append(f"File Copy: {payload}")

    def placed(self, source, target):
        self.floor.append(f"C {source}|{target}")


def split(total, size):
    """Chunks of at most `size` that add up to `total`."""
    chunks = []
    while total > 0:
        chunks.append(min(size, total))
        total -= chunks[-1]
    return chunks


def make(count, output, setup, product, seed):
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
    package.placed("Qshot6.exe", "Qshot6.exe")
    package.copy_line("setup.exe > QshUnInst.exe")
    package.placed("setup.exe", "QshUnInst.exe")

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
            for name in matching:
                package.placed(name, name)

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
    # A line that setup skips and the uninstaller acts on, as real scripts have.
    package.script.append("File Del: QsOld.dll | replaced in 6.30")
    with open(os.path.join(root, "QshUnInst.log"), "w", newline="\r\n") as f:
        f.write("\n".join(package.script) + "\n")
    # Setup copies its script into the installation as the uninstall log.
    package.placed("QshUnInst.log", "QshUnInst.log")
    with open(os.path.join(output, "floor.txt"), "w", newline="\n") as f:
        f.write("\n".join(package.floor) + "\n")
    return package


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("count", type=int, help="number of product files besides the fixed ones")
    parser.add_argument("output")
    parser.add_argument("--setup", required=True, help="setup.exe to put into the package")
    parser.add_argument("--product", required=True, help="the product's Qshot6.exe")
    parser.add_argument("--seed", type=int, default=6302)
    args = parser.parse_args()
    if args.count < 4:
        sys.exit("at least 4 files")
    package = make(args.count, args.output, args.setup, args.product, args.seed)
    print(f"{package.files} files, {package.bytes / 2**20:.1f} MiB, "
          f"{len(package.script)} script lines")


if __name__ == "__main__":
    main()
