#!/usr/bin/env python3
"""The rows of the differential test of qspack plan, and its comparison.

  differential.py rows
      the rows' names, one a line
  differential.py make ROW OUT DEMO FIXTURES QSPACK
      makes the row's package in OUT/package (and the earlier version's in
      OUT/earlier for an upgrade) from the demo package, the fixtures and the
      native qspack; prints "sfx" when the row is run from its single file too
  differential.py state FOLDER
      what an installation folder holds: its relative Windows names, a file
      with the MD5 of its bytes, a folder with "/"
  differential.py compare ...
      compares what qspack plan --json said with what setup and the
      uninstaller did (see compare below); prints each difference, and ends
      with 1 when there is one

Names are compared as Windows compares them: without letter case, and
without the dots and blanks that end a name's last part.
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

INSTALL_FOLDER = "C:\\Program Files (x86)\\Quillshot 6"

# --- The rows ------------------------------------------------------------------
#
# Each row is a script with the files it needs beside the demo package's own.
# The rows are chosen for the ways plan and reality could part: every line
# kind, patterns, a file used twice, folders made in every order, names that
# Windows reads its own way, moves between folders in an upgrade built with
# --previous, and one that a script by hand gets wrong.

HEAD = ["File Copy: Qshot6.exe", "File Copy: setup.exe > QshUnInst.exe"]


def every_kind():
    long_line = "File Del: " + "n" * 501
    return {
        "files": {"a.txt": "a", "notes.txt": "notes", "x64/Qs64.dll": "@dll",
                  "QsPlug.dll": "@dll", "x.lnk": "link", "sub/s.txt": "s"},
        "script": HEAD + [
            "# every kind of line, and lines of none",
            "File Copy: a.txt",
            "File Copy: a.txt > b.txt",
            "Make Dir: sub",
            "File Copy: sub\\s.txt",
            "File Copy x64: x64\\Qs64.dll > sub\\Qs64.dll",
            "File Copy ind: QsPlug.dll",
            "File Copy ind: QsPlug.dll > sub\\QsPlug.dll",
            "File Copy: notes.txt",
            "File Overwrite: notes.txt | the product rewrites it",
            "File Overwrite: *.ini",
            "File Del: b.txt | deleted twice at the removal",
            "File Del: gone.dll",
            "File Copy: x.lnk",
            "Shell Link: " + INSTALL_FOLDER + "\\x.lnk",
            "Shell Link: C:\\Elsewhere\\Quillshot 6.lnk",
            "Make Dir: empty",
            "Made Dir: " + INSTALL_FOLDER + "\\empty",
            "file copy: notes.txt",
            # A line longer than setup reads at once: its second piece is a
            # line of its own, and the lines after it keep their numbers.
            long_line + "File Copy: notes.txt > piece.txt",
            "File Copy: readme.txt",
        ],
    }


def patterns():
    return {
        "files": {"one.txt": "1", "TWO.TXT": "2", "three.text": "3", "docs/a.htm": "a",
                  "docs/b.htm": "b", "docs/deeper/c.htm": "c", "data/1.dat": "1",
                  "data/22.dat": "22", "data/3.dat": "3"},
        "script": HEAD + [
            "File Copy: *.txt",
            "Make Dir: docs",
            "File Copy: docs\\*",
            "Make Dir: data",
            "File Copy: DATA\\?.DAT",
            "File Copy: none\\*.xyz",
            "File Copy: *.nothing",
            "File Del: docs\\*.bak",
            "File Overwrite: data\\*",
        ],
    }


def twice():
    return {
        "files": {"a.txt": "a", "b.txt": "b", "docs/readme.txt": "not the top one"},
        "script": [
            # Before any line has made the installation folder: nothing placed.
            "File Copy: setup.exe > QshUnInst.exe",
            "File Copy: Qshot6.exe",
            "File Copy: setup.exe > QshUnInst.exe",
            "File Copy: readme.txt",
            "Make Dir: docs",
            "File Copy: readme.txt > docs\\readme.txt",
            "File Copy: *.txt",
            "File Copy: a.txt > same.txt",
            "File Copy: b.txt > same.txt",
            "File Copy: docs\\readme.txt > docs\\again.txt",
        ],
    }


def folders():
    return {
        "files": {"a/b/c/deep.txt": "deep", "keep/inner/x.txt": "x"},
        "script": [
            "Make Dir: early",
        ] + HEAD + [
            "Make Dir: a",
            "Make Dir: a\\b",
            "Make Dir: a\\b\\c",
            "File Copy: a\\b\\c\\deep.txt",
            "Make Dir: a\\b",
            "Make Dir: a",
            "Make Dir: lone",
            "Make Dir: x\\y",
            "Make Dir: keep",
            "Make Dir: keep\\inner",
            "File Copy: keep\\inner\\x.txt",
            "Make Dir: trailing\\",
            "File Copy: readme.txt",
            "Make Dir: readme.txt",
            "Make Dir: A\\B",
        ],
    }


def names():
    return {
        "files": {"a.txt": "a", "sub/s.txt": "s"},
        "script": HEAD + [
            "File Copy: a.txt > dot.txt.",
            "Make Dir: sub",
            "File Copy: sub\\..\\a.txt > sub\\up.txt",
            "File Copy: SUB\\S.TXT",
            "File Copy: a.txt > .\\sub\\dotted.txt",
            "File Del: dot.txt.",
            "File Del: .\\QshUnInst.exe",
            "File Del: sub\\..\\QshUnInst.exe",
        ],
    }


def failing_lines():
    return {
        "files": {"a.txt": "a", "docs/a.htm": "a"},
        "script": HEAD + [
            "File Copy: a.txt > star*.txt",
            "File Copy: a.txt > bar|x.txt",
            "File Copy: *.txt > all.txt",
            "Make Dir: blocked",
            "File Copy: a.txt > blocked",
            "File Copy: docs > d.txt",
            "File Copy: docs",
            "File Copy: d*\\a.htm",
            "File Copy: missing.txt",
            "File Copy: a.txt | a note setup takes for part of the name",
            "File Copy: a.txt > nofolder\\a.txt",
            "File Copy: a.txt > " + "n" * 240 + ".txt",
            "Make Dir: x\\y",
            "Make Dir: a|b",
            "File Copy: *.nothing",
            "File Copy: readme.txt",
        ],
    }


def beyond_the_code_page():
    # A script in UTF-8, for names that code page 1252 cannot spell.
    return {
        "files": {"café.htm": "café", "日本/読む.txt": "読む", "cœur.txt": "cœur"},
        "encoding": "utf-8",
        "script": ["\ufeff# UTF-8: names beyond the code page"] + HEAD + [
            "File Copy: *.htm",
            "Make Dir: 日本",
            "File Copy: 日本\\読む.txt",
            "File Copy: cœur.txt > 日本\\cœur.txt",
            "File Del: 日本\\*.bak",
        ],
    }


def by_hand_upgrade():
    earlier = {
        "files": {"old.txt": "old", "kept.txt": "kept of 6.0.9", "docs/x.txt": "x of 6.0.9",
                  "plugins/a.flt": "a of 6.0.9"},
        "version": "6.0.9.0",
        "script": HEAD + ["File Copy: old.txt", "File Copy: kept.txt", "Make Dir: docs",
                          "File Copy: docs\\x.txt", "Make Dir: plugins", "File Copy: plugins\\*.flt"],
    }
    return {
        "earlier": earlier,
        "files": {"x.txt": "x", "plugins/a.flt": "a"},
        "script": HEAD + [
            "File Copy: x.txt",
            "Make Dir: plugins",
            "File Copy: plugins\\*.flt",
            # Deleted first, then placed again: placed, not replaced.
            "File Del: x.txt",
            "File Del: docs\\*.txt",
            "File Del: old.*",
            "Make Dir: docs",
        ],
    }


def built(work, demo, fixtures, qspack, version, files, previous=None):
    """A package that qspack build makes of a product folder."""
    product = os.path.join(work, "product-" + version)
    shutil.rmtree(product, ignore_errors=True)
    os.makedirs(product)
    shutil.copy(os.path.join(fixtures, "Qshot6-" + version, "Qshot6.exe"), product)
    for name in ["agreement.txt", "HomePage.url", "Qshot6Man.chm", "readme.txt"]:
        shutil.copy(os.path.join(demo, name), product)
    for name, text in files.items():
        write(os.path.join(product, name), text, fixtures)
    out = os.path.join(work, "built-" + version)
    shutil.rmtree(out, ignore_errors=True)
    command = [qspack, "build", product, "--out", out,
               "--setup", os.path.join(demo, "setup.exe")]
    if previous:
        command += ["--previous", previous]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return out


def moves_with_previous(work, demo, fixtures, qspack):
    earlier = built(work, demo, fixtures, qspack, "6.0.9.0", {
        "notes.txt": "notes", "help/index.htm": "index", "plugins/b.flt": "b",
        "plugins/old/a.flt": "a", "docs/x.txt": "x"})
    later = built(work, demo, fixtures, qspack, "6.1.0.0", {
        "help/index.htm": "index of 6.1", "help/new.htm": "new", "plugins/b.flt": "b",
        "plugins/new/a.flt": "a", "x.txt": "x"}, previous=earlier)
    return earlier, later


ROWS = {
    "demo": None,
    "every_kind": every_kind,
    "patterns": patterns,
    "twice": twice,
    "folders": folders,
    "names": names,
    "failing_lines": failing_lines,
    "beyond_the_code_page": beyond_the_code_page,
    "by_hand_upgrade": by_hand_upgrade,
    "moves_with_previous": moves_with_previous,
}
BUILT = {"moves_with_previous"}
SINGLE_FILE = {"demo", "every_kind", "patterns", "twice", "beyond_the_code_page",
               "moves_with_previous"}


def write(path, text, fixtures):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if text == "@dll":
        shutil.copy(os.path.join(fixtures, "QsFixture.dll"), path)
    else:
        with open(path, "wb") as f:
            f.write(text.encode("utf-8"))


def make_package(out, demo, fixtures, row):
    shutil.rmtree(out, ignore_errors=True)
    shutil.copytree(demo, out)
    if row.get("version"):
        shutil.copy(os.path.join(fixtures, "Qshot6-" + row["version"], "Qshot6.exe"), out)
    for name, text in row["files"].items():
        write(os.path.join(out, name), text, fixtures)
    with open(os.path.join(out, "QshUnInst.log"), "wb") as f:
        text = "".join(line + "\r\n" for line in row["script"])
        f.write(text.encode(row.get("encoding", "cp1252")))


def make(name, out, demo, fixtures, qspack):
    os.makedirs(out, exist_ok=True)
    package = os.path.join(out, "package")
    if name == "demo":
        shutil.rmtree(package, ignore_errors=True)
        shutil.copytree(demo, package)
    elif name in BUILT:
        earlier, later = ROWS[name](out, demo, fixtures, qspack)
        shutil.rmtree(package, ignore_errors=True)
        shutil.copytree(later, package)
        shutil.rmtree(os.path.join(out, "earlier"), ignore_errors=True)
        shutil.copytree(earlier, os.path.join(out, "earlier"))
    else:
        row = ROWS[name]()
        make_package(package, demo, fixtures, row)
        if "earlier" in row:
            make_package(os.path.join(out, "earlier"), demo, fixtures, row["earlier"])
    if name in SINGLE_FILE:
        print("sfx")


# --- What a folder holds ---------------------------------------------------------

def state(folder):
    entries = []
    for root, dirs, files in os.walk(folder):
        for d in dirs:
            entries.append(rel(folder, os.path.join(root, d)) + "\t/")
        for f in files:
            with open(os.path.join(root, f), "rb") as handle:
                digest = hashlib.md5(handle.read()).hexdigest()
            entries.append(rel(folder, os.path.join(root, f)) + "\t" + digest)
    return sorted(entries)


def rel(folder, path):
    return os.path.relpath(path, folder).replace("/", "\\")


def read_state(path):
    """{key: (name, md5 or None for a folder)} of a state file."""
    held = {}
    if not os.path.exists(path):
        return held
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip():
                continue
            name, what = line.rstrip("\n").split("\t")
            held[key(name)] = (name, None if what == "/" else what)
    return held


# --- The comparison ---------------------------------------------------------------

def key(name):
    """A relative name as Windows finds it: "\\" its separator, no "." parts,
    ".." applied, the last part without its trailing dots and blanks, and
    letter case not counting."""
    parts = []
    for part in name.replace("/", "\\").split("\\"):
        if part in ("", "."):
            continue
        if part == "..":
            if parts:
                parts.pop()
            continue
        parts.append(part)
    if parts:
        parts[-1] = parts[-1].rstrip(". ")
    return "\\".join(parts).casefold()


def below(path):
    """The name below the installation folder of a full path, or None."""
    prefix = INSTALL_FOLDER + "\\"
    if path.casefold() == INSTALL_FOLDER.casefold():
        return ""
    if path[:len(prefix)].casefold() == prefix.casefold():
        return path[len(prefix):]
    return None


def setup_events(log):
    """What setup's diagnostic log says it did in the installation folder, in
    order: (line, action, name), line 0 for setup's own copy of the log."""
    events = []
    line = None
    cleaning = False
    # The log written ahead is setup's own, told in the middle of the line
    # whose copy made the installation folder: that line goes on after it.
    ahead, resumed = False, None
    for text in log.splitlines():
        heading = re.match(r"^Line (\d+)(, continued)?: ", text)
        if heading:
            line, cleaning = int(heading.group(1)), False
            continue
        if text.startswith("The uninstall log, before anything is placed"):
            ahead, resumed, cleaning = True, line, False
            continue
        if text.startswith("The uninstall log as the installation leaves it"):
            line, cleaning = 0, False
            continue
        if text.startswith("Before the upgrade, what the earlier installation recorded goes:"):
            cleaning = True
            continue
        if cleaning:
            done = re.match(r"^  (File|Folder) (.*): (deleted|removed)$", text)
            if done and below(done.group(2)) is not None:
                events.append(("before", "delete" if done.group(1) == "File" else "removeFolder",
                               key(below(done.group(2)))))
            continue
        placed = re.match(r"^  (placed|replaced) (.*?)(; the file in use .*)?$", text)
        if ahead and placed and below(placed.group(2)) is not None:
            events.append((0, "place" if placed.group(1) == "placed" else "replace",
                           key(below(placed.group(2)))))
            ahead, line = False, resumed
            continue
        if line is None or not text.startswith("  "):
            line = None if not text.startswith("  ") else line
            continue
        made = re.match(r"^  made (.*)$", text)
        if placed and below(placed.group(2)) is not None:
            events.append((line, "place" if placed.group(1) == "placed" else "replace",
                           key(below(placed.group(2)))))
        elif made and below(made.group(1)) is not None:
            events.append((line, "makeFolder", key(below(made.group(1)))))
    return events


def failed_lines(log):
    """The lines of the script under which setup's log tells a failure that
    counts against the installation: a file not placed. A folder that cannot
    be made is told too, and counts against nothing."""
    lines = set()
    line = None
    for text in log.splitlines():
        heading = re.match(r"^Line (\d+)(?:, continued)?: (.*)$", text)
        if heading:
            line = None if heading.group(2).startswith("Make Dir: ") else int(heading.group(1))
        elif not text.startswith("  "):
            line = None
        elif line is not None and text.startswith("  failed: "):
            lines.add(line)
    return sorted(lines)


def foretold_failures(check):
    """The lines of which qspack check says that setup ends the installation
    as incomplete, on 64-bit Windows."""
    lines = set()
    for text in check.splitlines():
        finding = re.match(r"^QshUnInst\.log:(\d+): error: (.*)$", text)
        if finding and "(exit status 1603)" in finding.group(2) and \
                not finding.group(2).startswith("on 32-bit Windows"):
            lines.add(int(finding.group(1)))
    return sorted(lines)


def planned_install(plan):
    events = []
    for step in plan["install"]:
        action, name = step["action"], step["path"]
        if action in ("place", "replace"):
            events.append((step["line"], action, key(name)))
        elif action == "makeFolder" and name:
            events.append((step["line"], action, key(name)))
        elif action in ("delete", "removeFolder"):
            events.append(("before", action, key(name)))
    return events


def removal_events(log):
    """What the uninstaller's copy says it deleted and removed in the
    installation folder, in order."""
    events = []
    for text in log.splitlines():
        done = re.match(r"^(File|Shortcut|Folder) (.*): (deleted|removed)$", text)
        if not done:
            continue
        name = below(done.group(2))
        if name is None or name == "":
            continue
        events.append(("removeFolder" if done.group(1) == "Folder" else "delete", key(name)))
    return events


def planned_removal(plan):
    """The plan's removal in order, up to the uninstaller's own last step,
    which its copy takes once the log is closed."""
    events = []
    for step in plan["removal"]:
        if step["line"] == 0 and key(step["path"]) == key("QshUnInst.exe"):
            break
        for name in step["removed"]:
            events.append((step["action"], key(name)))
    return events


def differences(what, actual, expected):
    if actual == expected:
        return []
    lines = ["%s differs:" % what]
    width = max(len(actual), len(expected))
    for i in range(width):
        a = actual[i] if i < len(actual) else "-"
        e = expected[i] if i < len(expected) else "-"
        mark = "  " if a == e else "! "
        lines.append("  %splan %-50s reality %s" % (mark, e, a))
    return lines


def compare(args):
    """args: PLAN CHECK SETUP_LOG SETUP_STATUS BEFORE INSTALLED PACKAGE
    REMOVAL_LOG REMOVAL_STATUS LEFT"""
    (plan_path, check_path, setup_log_path, setup_status, before_path, installed_path,
     package, removal_log_path, removal_status, left_path) = args
    with open(plan_path, encoding="utf-8") as f:
        plan = json.load(f)
    with open(check_path, encoding="utf-8", errors="replace") as f:
        check = f.read()
    with open(setup_log_path, encoding="utf-8", errors="replace") as f:
        setup_log = f.read().replace("\r", "")
    with open(removal_log_path, encoding="utf-8", errors="replace") as f:
        removal_log = f.read().replace("\r", "")
    before = read_state(before_path)
    installed = read_state(installed_path)
    left = read_state(left_path)
    found = []

    # The installation, step by step.
    found += differences("what setup did, line by line", setup_events(setup_log),
                         planned_install(plan))
    # Incomplete exactly where, and when, check says that setup ends so.
    found += differences("the lines whose failure makes the installation incomplete",
                         failed_lines(setup_log), foretold_failures(check))
    expected_status = "1603" if foretold_failures(check) else "0"
    if setup_status != expected_status:
        found.append("setup ended with %s, and qspack check foretells %s" %
                     (setup_status, expected_status))

    # What the installation holds: the plan's files with the package's bytes
    # of their source, its folders, and of an earlier installation what it
    # keeps as it was.
    expected = {}
    for f in plan["files"]:
        source = f["source"]
        digest = None
        if key(f["path"]) != key("QshUnInst.log"):
            with open(os.path.join(package, source.replace("\\", "/")), "rb") as handle:
                digest = hashlib.md5(handle.read()).hexdigest()
        expected[key(f["path"])] = digest
    for name in plan["folders"] + plan["kept"]["folders"]:
        expected[key(name)] = "/"
    for name in plan["kept"]["files"]:
        expected[key(name)] = before.get(key(name), (name, "not there before"))[1]
    actual = {}
    for k, (name, digest) in installed.items():
        actual[k] = "/" if digest is None else digest
    for k in sorted(set(expected) | set(actual)):
        e, a = expected.get(k, "missing"), actual.get(k, "missing")
        # The uninstall log holds what setup appended besides the script.
        if e is None and a not in ("missing", "/"):
            continue
        if e != a:
            found.append("after setup, %s: the plan says %s, the installation holds %s" %
                         (k, describe(e), describe(a)))
    empty = sorted(key(n) for n in plan["empty"])
    really_empty = sorted(k for k, v in actual.items() if v == "/" and not any(
        o.startswith(k + "\\") and ov != "/" for o, ov in actual.items()))
    found += differences("the folders left empty", really_empty, empty)

    # The removal, step by step, and what it leaves.
    found += differences("what the uninstaller did, in its order", removal_events(removal_log),
                         planned_removal(plan))
    if removal_status != "0":
        found.append("the uninstaller ended with %s, and the plan foretells 0" % removal_status)
    expected_left = sorted(key(n) for n in plan["left"]["files"] + plan["left"]["folders"])
    found += differences("what the removal leaves", sorted(left), expected_left)

    for line in found:
        print(line)
    if not found:
        before_steps = sum(1 for e in planned_install(plan) if e[0] == "before")
        print("%d step(s) of setup (%d before the upgrade), %d line(s) incomplete, %d entries "
              "installed (%d kept), %d step(s) of the removal, %d entries left: as planned" %
              (len(planned_install(plan)), before_steps, len(foretold_failures(check)),
               len(actual), len(plan["kept"]["files"]) + len(plan["kept"]["folders"]),
               len(planned_removal(plan)), len(left)))
    return 1 if found else 0


def describe(digest):
    if digest is None:
        return "a file"
    if digest == "/":
        return "a folder"
    if digest in ("missing", "not there before"):
        return digest
    return "a file (%s)" % digest[:8]


def main():
    command = sys.argv[1]
    if command == "rows":
        print("\n".join(ROWS))
    elif command == "make":
        make(*sys.argv[2:7])
    elif command == "state":
        print("\n".join(state(sys.argv[2])))
    elif command == "compare":
        sys.exit(compare(sys.argv[2:]))
    else:
        sys.exit("differential.py: no command " + command)


if __name__ == "__main__":
    main()
