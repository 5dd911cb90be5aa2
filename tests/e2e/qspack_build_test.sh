#!/usr/bin/env bash
# qspack build makes a package from a folder of the product's files: it checks
# clean, a fresh installation places every file of the folder (the x64 folder's
# files in place of their names), an upgrade over it changes nothing, and the
# installed uninstaller removes it all; the same package as one file installs
# the same. A name beyond ASCII (UTF-8 on Linux) reaches the script in the code
# page that setup reads it in (1252 here, as Wine's), and the single file's
# cabinet, which stores it in UTF-8, unpacks it under that name.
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
