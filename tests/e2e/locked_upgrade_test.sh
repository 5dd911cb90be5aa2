#!/usr/bin/env bash
# An upgrade while files of the old installation are in use everywhere the
# program allows it, then a restart of Windows (`wineboot -r`): the final state
# is the new installation, and no file of the old one survives the restart.
#
# In use during the upgrade:
#   Qshot6.exe      the product runs (a stand-in of the maker) holding the help
#                   file: setup closes it, and both are replaced at once
#   QsThumb64.dll   loaded by another program: moved aside to ".old", deleted at
#                   the restart
#   QsThumb64.dll.old  left by an earlier upgrade and loaded too: the moved
#                   library takes ".old2"; both are deleted at the restart
#   readme.txt      held open without sharing by another program: neither
#                   deleted nor moved, so the new file waits as ".new" and takes
#                   its place at the restart
source "$(dirname "$0")/lib.sh"
new_prefix
folder=$(install_folder)

# The old version's package: the 6.1 product and old contents for every file.
old=$build/e2e/old_package
rm -rf "$old" && cp -r "$package" "$old"
remove_at_exit "$old"
cp "$fixtures/Qshot6-6.1.0.0/Qshot6.exe" "$old/Qshot6.exe"
cp "$fixtures/QsFixture.dll" "$old/x64/QsThumb64.dll"
for file in readme.txt Qshot6Man.chm help/index.htm help/editing.htm; do
    echo "old $file" >"$old/$file"
done
run "$old/setup.exe" -s || fail "the old setup.exe -s ended with $?"
expect "the old version is installed" cmp -s "$folder/Qshot6.exe" "$old/Qshot6.exe"
cp "$fixtures/QsFixture.dll" "$folder/QsThumb64.dll.old"

hold() { run "$fixtures/helper.exe" "" "$@" & }
hold --load "$(winpath "$folder/QsThumb64.dll")"
hold --load "$(winpath "$folder/QsThumb64.dll.old")"
hold --hold "$(winpath "$folder/readme.txt")"
start_product_holding "$folder/Qshot6Man.chm"
# The helpers have taken hold once the libraries are mapped in them and the
# readme can no longer be read by anyone else.
for file in QsThumb64.dll QsThumb64.dll.old; do
    wait_until 60 "a helper to load $file" loaded_by_helper "$folder/$file"
done
readme_readable() { run cmd /c type "$(winpath "$folder/readme.txt")" >/dev/null 2>&1; }
wait_until 60 "a helper to hold readme.txt" not readme_readable
expect "the product runs" kill -0 "$product"

# The upgrade, silent, closing the running copy without asking. The readme's
# new file waits for the restart: done, and the restart completes it (3010).
status=$(exit_status "$(winpath "$package/setup.exe")" -s -s)
expect_eq "the upgrade's exit status" "$status" 3010
wait "$product" 2>/dev/null || true
expect "the running product was replaced at once" cmp -s "$folder/Qshot6.exe" "$package/Qshot6.exe"
expect "the help file it held was replaced at once" cmp -s "$folder/Qshot6Man.chm" "$package/Qshot6Man.chm"
expect "the loaded library was replaced at once" cmp -s "$folder/QsThumb64.dll" "$package/x64/QsThumb64.dll"
expect "the held readme waits as .new" cmp -s "$folder/readme.txt.new" "$package/readme.txt"
expect "the held readme is still the old one" grep -q '^old readme.txt$' "$folder/readme.txt"

# The programs that held the files end, and Windows restarts.
kill $(prefix_processes 'helper\.exe') 2>/dev/null || true
wait_for_programs 'helper\.exe'
run wineboot -r </dev/null >/dev/null 2>&1 || fail "wineboot -r ended with $?"

expect_eq "installed files after the restart" "$(list_files "$folder")" "$(demo_files)"
for file in Qshot6.exe Qshot6Man.chm readme.txt help/index.htm help/editing.htm; do
    expect "$file is the new one after the restart" cmp -s "$folder/$file" "$package/$file"
done
expect "QsThumb64.dll is the new one after the restart" cmp -s "$folder/QsThumb64.dll" "$package/x64/QsThumb64.dll"
expect_eq "no old content survives" "$(grep -rl '^old ' "$folder" || true)" ""
