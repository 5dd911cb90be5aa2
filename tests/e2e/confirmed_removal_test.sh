#!/usr/bin/env bash
# The uninstaller asks first; answered Yes, the removal runs and its copy says
# so at the end.
source "$(dirname "$0")/lib.sh"
new_prefix
run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"

run "$(winpath "$(install_folder)/QshUnInst.exe")" &
expect_eq "the question" "$(answer_box yes)" "Quillshot Setup
This will completely uninstall Quillshot 6.
Do you want to continue?"
expect_eq "the closing message" "$(answer_box ok)" "Quillshot Setup
Quillshot 6 has been completely uninstalled from this computer."
wait
wait_for_removal
expect_nothing_left
