#!/usr/bin/env bash
# The installed uninstaller, started silently as a deployment tool starts it,
# waits for its temporary copy: when it returns, with the removal's exit status,
# the Add/Remove Programs entry, the product's files and its shortcuts are gone
# already, so the detection that follows finds nothing. Its copy then deletes
# the uninstaller and the folder, and leaves only itself, to be deleted at the
# next restart of Windows.
source "$(dirname "$0")/lib.sh"
new_prefix
run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"
expect "installed" test -f "$(install_folder)/QshUnInst.exe"

temp=$(temp_folder)
status=$(exit_status "$(winpath "$(install_folder)/QshUnInst.exe")" -s)
expect_eq "QshUnInst.exe -s ends with the removal's status" "$status" 0
# Right when it has returned, before its copy has cleared the folder away.
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'
expect "the entry is gone when the uninstaller returns" not reg32_key_exists "$uninstall_key"
expect "so is the product" test ! -e "$(install_folder)/Qshot6.exe"
expect "and its uninstall log" test ! -e "$(install_folder)/QshUnInst.log"
expect "and the program group" test ! -e "$(common_programs)/Quillshot 6"
expect "Add/Remove Programs no longer lists it" not grep -q 'Quillshot' <<<"$(installed_programs)"
wait_for_removal

expect_nothing_left
copies=$(ls "$temp" | grep -c '^uni.*\.tmp$' || true)
expect_eq "the temporary copy waits for the restart" "$copies" 1
run wineboot -r </dev/null >/dev/null 2>&1
expect_eq "the restart deleted the temporary copy" "$(ls "$temp" | grep -c '^uni.*\.tmp$' || true)" 0
