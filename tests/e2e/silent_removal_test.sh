#!/usr/bin/env bash
# The installed uninstaller, started silently, hands over to its temporary copy,
# which removes everything and leaves only itself, to be deleted at the next
# restart of Windows.
source "$(dirname "$0")/lib.sh"
new_prefix
run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"
expect "installed" test -f "$(install_folder)/QshUnInst.exe"

temp=$(temp_folder)
run "$(winpath "$(install_folder)/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
wait_for_removal

expect_nothing_left
copies=$(ls "$temp" | grep -c '^uni.*\.tmp$' || true)
expect_eq "the temporary copy waits for the restart" "$copies" 1
run wineboot -r </dev/null >/dev/null 2>&1
expect_eq "the restart deleted the temporary copy" "$(ls "$temp" | grep -c '^uni.*\.tmp$' || true)" 0
