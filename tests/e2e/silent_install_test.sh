#!/usr/bin/env bash
# A silent installation of the demo package: the files, the uninstall log, the
# shortcuts (read back with lnkinfo), the registry entries (read back with
# Wine's reg from the 32-bit view) and Wine's Add/Remove Programs list. Setup
# run a second time with the same choices leaves everything as it was.
source "$(dirname "$0")/lib.sh"
new_prefix

run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"

expect_demo_installed
folder=$(install_folder)
expected_registry=$(demo_registry)

# The same setup again: it finds the installation and, being silent, installs
# over it without asking.
log=$(cat "$folder/QshUnInst.log")
links=$(list_files "$(common_programs)/Quillshot 6")
run "$package/setup.exe" -s || fail "the second setup.exe -s ended with $?"
expect_eq "uninstall log after the second run" "$(cat "$folder/QshUnInst.log")" "$log"
expect_eq "shortcuts after the second run" "$(list_files "$(common_programs)/Quillshot 6")" "$links"
expect_eq "registry entries after the second run" "$(demo_registry)" "$expected_registry"
