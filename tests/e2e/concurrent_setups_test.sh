#!/usr/bin/env bash
# Two installations, or an installation and a removal, started at once on one
# machine (a deployment agent and a person, say). Setup and the uninstaller
# are listed in the running-instance list beside the product, but they are no
# running copies of it: neither closes nor terminates the other. One works at
# a time: a silent one waits for the other to end, and its log says that it
# waited and how long; a setup with its wizard says that another installation
# is in progress and ends (1618). The one at work is suspended in the middle of
# its work (tools/stop-at) or is a helper holding the lock, so the second
# certainly meets it.
source "$(dirname "$0")/lib.sh"
# Wine's menu builder, which Windows does not have, maps the target of each
# shortcut that setup saves to read its icon, for a moment after setup has
# ended: a removal that starts right then would find the product in use.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
new_prefix
folder=$(install_folder)
lock='Global\Brackenfold.Quillshot6.Installation'
work=$build/e2e/concurrent_work
rm -rf "$work" && mkdir -p "$work"
remove_at_exit "$work"
events=$work/events

# The lines of a log, without their CR.
log_lines() { tr -d '\r' 2>/dev/null <"$1"; }
says_it_waits() { grep -q '^Another installation or removal of Quillshot is at work: ' <<<"$(log_lines "$1")"; }
says_it_waited() {
    grep -qE '^Waited [0-9]+\.[0-9] s for the other installation or removal to end$' \
        <<<"$(log_lines "$1")"
}
# Whether the command succeeds within SECONDS, tried every tenth of a second.
eventually() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# Runs a silent setup (or another program of the prefix) in the background, its
# exit status written to STATUS when it ends:
#   in_background STATUS PROGRAM ARGUMENTS...
in_background() {
    local status=$1
    shift
    rm -f "$status"
    ( code=0; "$wine" "$@" || code=$?; echo "$code" >"$status" ) &
}
ended_with() { wait_until 120 "the end of the run that writes $1" test -s "$1" && cat "$1"; }

# What runs while the first setup is suspended (tools/stop-at's --run, in a
# shell of its own): starts the second run (a silent setup or a removal) with
# its log, and returns once the log says that it waits; STATUS.no tells that
# it never did.
#   bash "$second_run_waits" STATUS LOG PROGRAM ARGUMENTS...
second_run_waits=$work/second_run_waits
cat >"$second_run_waits" <<'EOF'
status=$1 log=$2
shift 2
rm -f "$status" "$status.no" "$log"
( code=0; "$wine" "$@" || code=$?; echo "$code" >"$status" ) &
for _ in $(seq 1200); do
    tr -d '\r' 2>/dev/null <"$log" |
        grep -q '^Another installation or removal of Quillshot is at work: ' && exit 0
    sleep 0.1
done
echo "the second run did not wait" >"$status.no"
EOF
export wine
second_status=$work/second.status
second_log=$work/second.log
# The command that starts the second run: second_run PROGRAM ARGUMENTS...
second_run() {
    printf "bash '%s' '%s' '%s'" "$second_run_waits" "$second_status" "$second_log"
    printf " '%s'" "$@" -log "$(winpath "$second_log")"
}

# Installs silently, suspended at its first file in the installation folder
# while the command runs, then goes on to its end.
installation_paused_for() {
    "$source_dir/tools/stop-at" --watch "$(drive_c)/Program Files (x86)" --events "$events" \
        --timeout 300 --when "${2:-Quillshot 6/Qshot6\.exe$}" --run "$1" -- \
        "$wine" "$package/setup.exe" -s
}

# 1. A silent setup started while the first is at work: it waits, and the first
#    completes.
status=0
installation_paused_for "$(second_run "$package/setup.exe" -s)" || status=$?
expect "the first setup was suspended at work" grep -q '^-- ran the command' "$events"
expect "the second setup waited for it" test ! -e "$second_status.no"
expect_eq "the first setup's exit status" "$status" 0
expect_eq "the second setup's exit status" "$(ended_with "$second_status")" 0
expect "the second setup's log says how long it waited" says_it_waited "$second_log"
expect_eq "the installation is whole" "$(list_files "$folder")" "$(demo_files)"

# 2. A removal started while an upgrade works (the uninstaller replaced
#    already): its copy waits for the upgrade, then removes everything.
status=0
installation_paused_for "$(second_run "$(winpath "$folder/QshUnInst.exe")" -s)" \
    'move-to .*/Quillshot 6/QsThumb64\.dll$' || status=$?
expect "the upgrade was suspended at work" grep -q '^-- ran the command' "$events"
expect "the removal waited for it" test ! -e "$second_status.no"
expect_eq "the upgrade's exit status" "$status" 0
expect_eq "the removal's exit status" "$(ended_with "$second_status")" 0
wait_for_removal
expect "the removal's log says how long its copy waited" says_it_waited "$second_log"
expect_nothing_left

# The rest meets a helper that holds the lock, or squats its name with an
# object of another kind (a standard user can make an event in the global name
# space): neither may be taken for a free lock.
helper_ready=$work/helper.out
start_helper() {
    "$wine" "$fixtures/helper.exe" - "$@" >"$helper_ready" &
    helper=$!
    wait_until 60 "the helper to take hold" grep -q ready "$helper_ready"
}
stop_helper() {
    kill "$helper" 2>/dev/null || true
    wait "$helper" 2>/dev/null || true
}
box=$work/box.txt
# A setup with its wizard: it says that another installation is in progress and
# ends with Windows Installer's busy status.
expect_wizard_says_busy() {
    answer_box ok 60 >"$box" &
    local answered=$! status=0
    # (A wizard that has not ended a minute after the answer is not ending.)
    timeout 120 "$wine" "$@" || status=$?
    wait "$answered" 2>/dev/null || true
    expect "$what: the wizard's setup says that another installation is in progress" \
        grep -q '^Another installation' "$box"
    expect_eq "$what: the wizard's setup ends with Windows Installer's busy status" \
        "$status" $((1618 % 256))
    expect "$what: it installed nothing" test ! -e "$folder/Qshot6.exe"
}

for holder in --own --event; do
    what="lock held ($holder)"
    start_helper "$holder" "$lock"
    expect_wizard_says_busy "$package/setup.exe"
    # A silent setup waits while the lock is held, and goes on once it is not.
    log=$work/silent$holder.log
    in_background "$work/silent.status" "$package/setup.exe" -s -log "$(winpath "$log")"
    expect "$what: the silent setup waits" eventually 120 says_it_waits "$log"
    expect "$what: and installs nothing meanwhile" test ! -e "$folder/Qshot6.exe"
    stop_helper
    expect_eq "$what: the silent setup's exit status" "$(ended_with "$work/silent.status")" 0
    expect "$what: its log says how long it waited" says_it_waited "$log"
    expect "$what: it installed" test -f "$folder/Qshot6.exe"
    fresh_prefix
done

# 3. A retry with the same log while the first run waits for the lock: the log
#    is in use by another run, which counts as busy. With a person before it,
#    setup says so at once (1618); a silent retry waits, and once the first has
#    ended it writes its own log in that file and installs.
start_helper --own "$lock"
log=$work/retried.log
in_background "$work/first.status" "$package/setup.exe" -s -log "$(winpath "$log")"
wait_until 120 "the first run to wait for the lock" says_it_waits "$log"
in_background "$work/retry.status" "$package/setup.exe" -s -s -log "$(winpath "$log")"
wait_until 60 "the silent retry to be listed" instances_listed 2
what="the log in use" expect_wizard_says_busy "$package/setup.exe" -log "$(winpath "$log")"
stop_helper
expect_eq "the first run's exit status" "$(ended_with "$work/first.status")" 0
expect_eq "the silent retry's exit status" "$(ended_with "$work/retry.status")" 0
expect "the log is the retry's" grep -q "^Command line: .* -s -s -log " <<<"$(log_lines "$log")"
expect_eq "and ends with its status" "$(log_lines "$log" | tail -n 1)" "Exit status: 0 (done)"

# 4. The uninstaller with a person before it: its copy says that another
#    installation is at work, and the uninstaller ends with the copy's status,
#    having removed nothing.
start_helper --own "$lock"
exit_status "$(winpath "$folder/QshUnInst.exe")" >"$work/uninstaller.status" &
uninstaller=$!
expect "the uninstaller asks" grep -q '^This will completely uninstall' <<<"$(answer_box yes 60)"
expect "its copy says that another installation is in progress" \
    grep -q '^Another installation' <<<"$(answer_box ok 60)"
wait "$uninstaller" || true
expect_eq "the uninstaller's exit status" "$(cat "$work/uninstaller.status")" 1618
wait_for_removal
expect "nothing is removed" test -f "$folder/Qshot6.exe"
stop_helper

((failures == 0))
