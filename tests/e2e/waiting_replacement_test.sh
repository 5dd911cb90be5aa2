#!/usr/bin/env bash
# A file that was held during an upgrade waits as ".new" for the restart of
# Windows (`wineboot -r`), which deletes the file and renames the ".new" onto
# it. What happens to the file before the restart decides what waits: a later
# setup that places the file at once leaves nothing waiting for it; one that
# finds it held still leaves its own new file waiting, once; a removal leaves
# nothing that the restart would bring back.
source "$(dirname "$0")/lib.sh"
folder=$(install_folder)

# Packages that differ in their readme.
packages=()
for version in 3 4 5; do
    copy_package made "waiting_package_$version"
    echo "readme of version $version" >"$made/readme.txt"
    packages[$version]=$made
done
# Runs setup of a version silently, and prints its exit status.
setup() { exit_status "$(winpath "${packages[$1]}/setup.exe")" -s; }
readme() { cat "$folder/readme.txt" 2>/dev/null || echo "(none)"; }
readme_readable() { run cmd /c type "$(winpath "$folder/readme.txt")" >/dev/null 2>&1; }

# Version 3 installed, then version 4 while another program holds the readme:
# version 4's readme waits.
held_upgrade() {
    fresh_prefix
    expect_eq "version 3 installs" "$(setup 3)" 0
    start_holding "hold readme.txt" --hold "$(winpath "$folder/readme.txt")" not readme_readable
    expect_eq "version 4 ends with a restart to come" "$(setup 4)" 3010
    expect_eq "version 4's readme waits for the restart" "$(cat "$folder/readme.txt.new")" \
        "readme of version 4"
}
let_go() {
    kill $(prefix_processes 'helper\.exe') 2>/dev/null || true
    wait_for_programs 'helper\.exe'
}
restart() { run wineboot -r </dev/null >/dev/null 2>&1 || fail "wineboot -r ended with $?"; }

# 1. Version 5 placed at once: the restart leaves it.
held_upgrade
let_go
expect_eq "version 5 placed at once" "$(setup 5)" 0
expect_eq "version 5's readme is in place" "$(readme)" "readme of version 5"
expect "nothing waits as .new" test ! -e "$folder/readme.txt.new"
restart
expect_eq "after the restart, the readme is still version 5's" "$(readme)" "readme of version 5"

# 2. Version 5 while the readme is still held: version 5's waits instead of
#    version 4's, and the restart places it.
held_upgrade
expect_eq "version 5 held: a restart to come" "$(setup 5)" 3010
expect_eq "version 5's readme waits" "$(cat "$folder/readme.txt.new")" "readme of version 5"
let_go
restart
expect_eq "after the restart, the readme is version 5's" "$(readme)" "readme of version 5"

# 3. The removal: nothing of the installation comes back at the restart.
held_upgrade
let_go
run "$(winpath "$folder/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
wait_for_removal
restart
expect_eq "after the removal and the restart, the readme" "$(readme)" "(none)"
expect "the installation folder is gone" test ! -e "$folder"
((failures == 0))
