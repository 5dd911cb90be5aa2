#!/usr/bin/env bash
# The shipped 32-bit program, executed: a silent installation of its demo
# package, checked as the 64-bit build's is; what it leaves compared with what
# the 64-bit build leaves after the same installation in a prefix of the same
# kind; then the installed uninstaller, started silently, removes it all and
# leaves only its temporary copy, which the next restart deletes.
source "$(dirname "$0")/../e2e/lib.sh"

# The 64-bit program first: it runs at native speed.
peer_installation() {
    "$wine" "$peer/package/setup.exe" -s || fail "the 64-bit setup.exe -s ended with $?"
    installation_state >"$build/e2e/$test_name.64.state"
}
in_other_prefix 64 peer_installation
remove_at_exit "$build/e2e/$test_name.64.state"

new_prefix
# What a run of any program may change on the C: drive: the temporary folders.
transient='^(users/[^/]+/(AppData/Local/)?Temp|users/[^/]+/Temp|windows/temp)(/|	|$)'
before=$(tree_state "$(drive_c)" "$transient")

run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"
expect_demo_installed
expect_same_tree "the 32-bit program leaves what the 64-bit one leaves" \
    "$(installation_state)" "$(cat "$build/e2e/$test_name.64.state")"

temp=$(temp_folder)
run "$(winpath "$(install_folder)/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
wait_for_removal

expect_nothing_left
expect_same_tree "the C: drive after the removal" "$(tree_state "$(drive_c)" "$transient")" "$before"
expect_eq "the temporary copy waits for the restart" "$(ls "$temp" | grep -c '^uni.*\.tmp$' || true)" 1
run wineboot -r </dev/null >/dev/null 2>&1
expect_eq "the restart deleted the temporary copy" "$(ls "$temp" | grep -c '^uni.*\.tmp$' || true)" 0
