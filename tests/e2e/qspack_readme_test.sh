#!/usr/bin/env bash
# The README's examples for publishers run as they are written, from the
# repository's root as a fresh clone has it after the README's set-up (here a
# scratch folder whose build/ is the repository's), and give the output the
# README shows (sizes loosely). qspack finds the shipped setup and stub itself,
# in the build tree and where `cmake --install` puts it; it answers its help and
# version on standard output with 0, and wrong usage on standard error with 2.
source "$(dirname "$0")/lib.sh"

work=$build/e2e/qspack_readme
remove_at_exit "$work"
rm -rf "$work" && mkdir -p "$work"
shipped=$source_dir/build/win32
[[ -f "$shipped/setup.exe" && -f "$shipped/qssfx.exe" ]] ||
    fail "the shipped 32-bit build is missing from $shipped: cmake --build --preset win32"
host=$(dirname "$QS_HOST_QSPACK")
ln -s "$source_dir/build" "$work/build"

# What the examples start from: a broken copy of the demo package, the product's
# files of 6.30 (the demo package without setup and script), and 6.31's: a help
# page dropped, one added, and a plugin.
cp -r "$package" "$work/broken"
cp "$source_dir/fuzz/corpus/pe_image/program" "$work/broken/x64/QsThumb64.dll"
printf '%s\r\n' 'File Copy: setup.exe > QshUnInst.exe' 'File Copy: Qshot6.exe' \
    'File copy: readme.txt' 'File Copy: Qshot6Man.chm | the help' \
    'File Copy x64: x64\QsThumb64.dll > QsThumb64.dll' 'File Copy: help\*.htm' >"$work/broken/QshUnInst.log"
cp -r "$package" "$work/product"
rm "$work/product/setup.exe" "$work/product/QshUnInst.log"
cp -r "$work/product" "$work/product631"
cp "$build/fixtures/Qshot6-6.31.0.0/Qshot6.exe" "$work/product631/"
rm "$work/product631/help/editing.htm"
echo '<p>layers</p>' >"$work/product631/help/layers.htm"
mkdir "$work/product631/plugins" && echo sharpen >"$work/product631/plugins/sharpen.flt"

# Each "$ " line of the section's code blocks (with the lines it continues on
# after a "\"), run as written, against the lines after it; a number of bytes
# is any number.
python3 - "$source_dir/README.md" "$work" <<'PY' || failures=$((failures + 1))
import re, subprocess, sys
readme, work = sys.argv[1], sys.argv[2]
text = open(readme, encoding="utf-8").read()
section = text[text.index("## For publishers: qspack"):]
section = section[:section.index("\n## ", 1)]
examples, block = [], False
for line in section.splitlines():
    if line.startswith("```"):
        block = not block
    elif block and line.startswith("$ "):
        examples.append([line[2:], []])
    elif block and examples and examples[-1][0].endswith("\\") and not examples[-1][1]:
        examples[-1][0] += "\n" + line  # the command goes on on this line
    elif block and examples:
        examples[-1][1].append(line)
loose = lambda s: re.sub(r"\d+ bytes", "N bytes", s)
failed = 0
for command, expected in examples:
    run = subprocess.run(["bash", "-c", command], cwd=work, capture_output=True, text=True)
    if loose(run.stdout) != loose("\n".join(expected) + "\n"):
        failed += 1
        print(f"FAIL: README example {command!r} gave:\n{run.stdout}{run.stderr}", file=sys.stderr)
print(f"README examples run: {len(examples)}")
sys.exit(1 if failed or len(examples) < 10 else 0)
PY
expect "build/host/qspack puts the shipped 32-bit setup into the package" \
    cmp -s "$work/package/setup.exe" "$shipped/setup.exe"

# Where a publisher installs it, it finds them beside its bin folder.
cmake --install "$host" --prefix "$work/opt" >/dev/null || fail "cmake --install ended with $?"
"$work/opt/bin/qspack" build "$work/product" --out "$work/installed" >/dev/null ||
    fail "the installed qspack build ended with $?"
expect "the installed qspack puts its setup into the package" \
    cmp -s "$work/installed/setup.exe" "$shipped/setup.exe"

# Asked for: standard output and 0. Wrong usage: standard error and 2.
while IFS='|' read -r args status; do
    # shellcheck disable=SC2086
    qspack $args >"$work/out" 2>"$work/err" && got=0 || got=$?
    expect_eq "qspack $args: exit status" "$got" "$status"
    if [[ $status == 0 ]]; then
        expect "qspack $args: on standard output" test -s "$work/out" -a ! -s "$work/err"
    else
        expect "qspack $args: on standard error" test ! -s "$work/out" -a -s "$work/err"
    fi
done <<'EOF'
--help|0
-h|0
help|0
help build|0
check --help|0
sfx -h|0
winget --help|0
--version|0
|2
frob|2
check|2
build product|2
check package --bogus|2
winget Quillshot630.exe --out manifests|2
EOF
