#!/usr/bin/env bash
# An installation over the product, from the single file as a deployment tool
# runs it, while a program holds one of the product's files open without
# sharing: the new file can take its place only at the next restart, and setup
# says so with 3010 (which the single file passes on), as deployment tools
# expect, instead of a success that leaves the old file in use. The log, named
# relative to the folder the single file was started in, says which file
# waits. After the restart the new file is in place.
source "$(dirname "$0")/lib.sh"
new_prefix
folder=$(install_folder)
run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"

make_single_file

# A file of the installation, held open without sharing by a program that is
# no copy of the product (setup would close those): it can be neither replaced
# nor moved aside, so the new one waits beside it as .new.
held=$folder/readme.txt
echo "the old notes" >"$held"
held_readable() { run cmd /c type "$(winpath "$held")" >/dev/null 2>&1; }
start_holding "hold readme.txt" --hold "$(winpath "$held")" not held_readable
status=$(cd "$(drive_c)" && exit_status "$(winpath "$made/qs630.exe")" -quiet -log setup.log)
expect_eq "the single file passes on setup's 3010: done, the restart completes it" "$status" 3010
log=$(drive_c)/setup.log
expect "the log lies where it was named from" test -f "$log"
expect "and says which file waits" \
    grep -q '^  waits for the restart: C:.*\\readme\.txt is in use' "$log"
expect "and ends with the status" grep -q '^Exit status: 3010 (done; a restart of Windows completes it)' \
    <<<"$(tail -n 1 "$log" | tr -d '\r')"
expect "the old file is still there meanwhile" grep -q 'the old notes' "$held"

kill $(prefix_processes 'helper\.exe') 2>/dev/null || true
wait_for_programs 'helper\.exe'
run wineboot -r </dev/null >/dev/null 2>&1 || fail "wineboot -r ended with $?"
expect "after the restart the new file is in place" cmp -s "$held" "$package/readme.txt"
status=$(exit_status "$(winpath "$package/setup.exe")" -s)
expect_eq "with nothing held, setup is done at once" "$status" 0
