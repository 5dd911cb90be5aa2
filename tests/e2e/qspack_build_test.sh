#!/usr/bin/env bash
# qspack build makes a package from a folder of the product's files: it checks
# clean, a fresh installation places every file of the folder (the x64 folder's
# files in place of their names), an upgrade over it changes nothing, and the
# installed uninstaller removes it all; the same package as one file installs
# the same. A build that fails (an error, or a warning with --werror) leaves
# nothing at its output, and --replace replaces a package. A name beyond ASCII
# (UTF-8 on Linux) reaches the script in the code page that setup reads it in
# (1252 here, as Wine's), and the single file's cabinet, which stores it in
# UTF-8, unpacks it under that name.
source "$(dirname "$0")/lib.sh"
new_prefix

product=$build/e2e/qspack_product
built=$build/e2e/qspack_built
remove_at_exit "$product" "$built"
rm -rf "$product" "$built"
mkdir -p "$product"
(cd "$package" && cp -r Qshot6.exe readme.txt Qshot6Man.chm HomePage.url agreement.txt help x64 "$product/")
mkdir -p "$product/plugins/filters/deep" "$product/docs"
for file in plugins/a.flt plugins/filters/b.flt plugins/filters/deep/c.flt docs/guide.htm \
    docs/café.htm docs/cœur.htm; do
    echo "$file" >"$product/$file"
done

report=$(qspack build "$product" --out "$built" --setup "$build/setup.exe") ||
    fail "qspack build ended with $?: $report"
expect_eq "the built package checks clean" "$report" "qspack: 0 errors, 0 warnings"
expect "setup is in the package" cmp -s "$built/setup.exe" "$build/setup.exe"
expect "the script names café.htm in code page 1252" \
    env LC_ALL=C grep -q $'^File Copy: docs\\\\caf\xE9\\.htm\r$' "$built/QshUnInst.log"
# Code page 932 has no é: the finding names the file as the package does.
expect "a name code page 932 cannot hold is named with \\" grep -qF 'docs\caf\xC3\xA9.htm:1: error: code page 932 has no character' \
    <<<"$(qspack check "$built" --code-page 932)"
plan=$(qspack plan "$built" --json) || fail "qspack plan ended with $?"
# JSON is UTF-8: a name's code page bytes are not Latin-1 (œ is 0x9C in 1252).
expect "the plan's JSON names café.htm and cœur.htm" python3 -c '
import json, sys
paths = [f["path"] for f in json.loads(sys.argv[1])["files"]]
sys.exit(0 if "docs\\café.htm" in paths and "docs\\cœur.htm" in paths else 1)' "$plan"

# Every file of the product folder, with the x64 folder's at their places, the
# uninstaller and the log; the agreement stays in the package.
expected=$( (cd "$product" && find . -mindepth 1 ! -path './x64*' ! -name agreement.txt |
    sed 's|^\./||'
    cd x64 && find . -mindepth 1 | sed 's|^\./||'
    printf '%s\n' QshUnInst.exe QshUnInst.log) | LC_ALL=C sort -u)
folder=$(install_folder)
run "$built/setup.exe" -s || fail "setup.exe -s ended with $?"
expect_eq "a fresh installation places the product's files" "$(list_files "$folder" | LC_ALL=C sort)" "$expected"
expect "the x64 library is the product's" cmp -s "$folder/QsThumb64.dll" "$product/x64/QsThumb64.dll"

state=$(installation_state)
run "$built/setup.exe" -s || fail "the upgrade ended with $?"
expect_eq "an upgrade over it leaves the same installation" "$(installation_state)" "$state"

run "$(winpath "$folder/QshUnInst.exe")" -s
wait_for_removal
expect_nothing_left

single=$build/e2e/qspack_built.exe
remove_at_exit "$single"
qspack sfx "$built" --out "$single" --stub "$build/qssfx.exe" >/dev/null || fail "qspack sfx ended with $?"
run "$single" -s || fail "the single file ended with $?"
expect_eq "the single file places the same files" "$(list_files "$folder" | LC_ALL=C sort)" "$expected"
run "$(winpath "$folder/QshUnInst.exe")" -s
wait_for_removal
expect_nothing_left

# A package is replaced only when asked; a build that fails leaves nothing, not
# even the package it was to replace, so that a pipeline that misses its exit
# status ships nothing.
qspack build "$product" --out "$built" --setup "$build/setup.exe" >/dev/null 2>&1 && status=0 || status=$?
expect_eq "a package is not replaced unasked" "$status" 2
expect "and stays as it was" cmp -s "$built/setup.exe" "$build/setup.exe"
qspack build "$product" --out "$built" --setup "$build/setup.exe" --replace >/dev/null ||
    fail "qspack build --replace ended with $?"
unnamed=$build/e2e/qspack_unnamed
remove_at_exit "$unnamed"
rm -rf "$unnamed" && cp -r "$product" "$unnamed" && echo x >"$unnamed/日本.txt"
report=$(qspack build "$unnamed" --out "$built" --setup "$build/setup.exe" --replace 2>&1) && status=0 || status=$?
expect_eq "a name code page 1252 cannot hold: the script is UTF-8" "$status" 0
expect "the warning names it" grep -qF '\xE6\x97\xA5\xE6\x9C\xAC.txt:1: warning: code page 1252 has no character' <<<"$report"
report=$(qspack build "$unnamed" --out "$built" --setup "$build/setup.exe" --replace --werror 2>&1) &&
    status=0 || status=$?
expect_eq "with --werror that warning fails the build" "$status" 1
expect "nothing is left at the output, not even the package it was to replace" test ! -e "$built"
rm "$unnamed/日本.txt" "$unnamed/readme.txt"
report=$(qspack build "$unnamed" --out "$built" --setup "$build/setup.exe" --werror 2>&1) && status=0 || status=$?
expect_eq "with --werror a warning fails the build" "$status" 1
expect "the warning is told" grep -q 'warning: no "File Copy: " line installs readme.txt' <<<"$report"
expect "nothing is made" test ! -e "$built"
