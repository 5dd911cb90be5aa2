#!/usr/bin/env bash
# Two installations, or an installation and a removal, started at once on one
# machine (a deployment agent and a person, say). Setup and the uninstaller
# are listed in the running-instance list beside the product, but they are no
# running copies of it: neither closes nor terminates the other. One works at
# a time: a silent one waits for the other to end, a setup with its wizard
# says that another installation is in progress and ends (1618).
source "$(dirname "$0")/lib.sh"
new_prefix
folder=$(install_folder)

# A package whose large file keeps its setup busy for a while.
copy_package large concurrent_package
truncate -s 512M "$large/huge.bin"
printf 'File Copy: huge.bin\r\n' >>"$large/QshUnInst.log"

# Starts the large installation in the background ($first) and returns once it
# copies its large file.
start_large_installation() {
    run "$large/setup.exe" -s &
    first=$!
    for _ in $(seq 600); do
        [[ -e "$folder/huge.bin" ]] && return 0
        sleep 0.05
    done
    fail "the large installation did not start copying its large file"
}
huge_size() { stat -c %s "$folder/huge.bin" 2>/dev/null || echo 0; }

# 1. A silent setup started while the first copies: it waits, and the first
#    completes.
start_large_installation
status=0
run "$package/setup.exe" -s -s || status=$?
expect_eq "the second setup's exit status" "$status" 0
first_status=0
wait "$first" || first_status=$?
expect_eq "the first setup's exit status" "$first_status" 0
expect_eq "the first setup copied its large file whole" "$(huge_size)" $((512 * 1024 * 1024))

# 2. A setup with its wizard, while the first works: it says so and ends.
fresh_prefix
start_large_installation
box=$build/e2e/concurrent_box.txt
remove_at_exit "$box"
answer_box ok 60 >"$box" &
answered=$!
status=0
# (A wizard that has not ended a minute after the answer is not ending.)
timeout 120 "$wine" "$package/setup.exe" || status=$?
wait "$answered" 2>/dev/null || true
expect "the wizard's setup says that another installation is in progress" \
    grep -q '^Another installation' "$box"
expect_eq "the wizard's setup ends with Windows Installer's busy status" "$status" $((1618 % 256))
wait "$first" || fail "the first setup ended with $?"
expect_eq "the first setup copied its large file whole" "$(huge_size)" $((512 * 1024 * 1024))

# 3. A removal started while an upgrade works: its copy waits for the upgrade,
#    then removes everything, the large file that the upgrade's log lists too.
fresh_prefix
run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"
start_large_installation
run "$(winpath "$folder/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
first_status=0
wait "$first" || first_status=$?
expect_eq "the upgrade's exit status" "$first_status" 0
wait_for_removal
expect_nothing_left
((failures == 0))
